#pragma once
// Sealing the destination of a copy run with the next generation of its ASC MHL history, once
// every copy of the run was verified from the media: the next person (or tool) checking the
// drive then finds each file with the hashes it was proven to have. A run with a copy that
// failed or could only be read back through a cache seals nothing: a history lists only
// verified files.
#include <filesystem>
#include <optional>
#include <string>

#include "core/offload/utc_time.h"
#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

struct SealOutcome {
    std::optional<MhlGenerationRecord> written;  // also recorded in the run
    std::optional<std::string> not_sealed;       // why not, for the report
};

// `started` is the run's start, taken once: it names the generation.
SealOutcome seal_destination(RollbackRecord& run, const std::filesystem::path& destination,
                             offload::UtcSeconds started);

// Takes back the generation the run wrote; refused, with nothing removed, when another
// generation was written after it. A run without one has nothing to take back.
Result<void> unseal_destination(const RollbackRecord& run, const std::filesystem::path& destination);

}  // namespace vesk::rollback
