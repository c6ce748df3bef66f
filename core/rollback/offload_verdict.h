#pragma once
// Whether the card of a copy run may be formatted: the facts of the run (each file's copy, how
// it was read back, whether its source is unchanged and complete, the destination's drive and
// seal) handed to offload::safe_to_format.
#include <filesystem>
#include <vector>

#include "core/naming/plan_item.h"
#include "core/offload/safe_to_format.h"
#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

// `run` is the run as carried out from `plan` (entry k from plan item k) into `destination`.
offload::SafeToFormat offload_verdict(const RollbackRecord& run, const std::vector<PlanItem>& plan,
                                      const std::filesystem::path& destination, unsigned safe_copies);

}  // namespace vesk::rollback
