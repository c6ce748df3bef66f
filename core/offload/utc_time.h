#pragma once
// UTC times as ASC MHL writes them: xs:dateTime with a "Z" ("2024-03-14T10:22:33Z") in the
// documents, and "2024-03-14_102233Z" in the names of manifests.
#include <time.h>

#include <chrono>
#include <string>

namespace vesk::offload {

using UtcSeconds = std::chrono::sys_seconds;

std::string utc_date_time_text(UtcSeconds time);
std::string utc_file_name_stamp(UtcSeconds time);

// A file time from stat (st_mtim), to the second.
UtcSeconds utc_seconds(const struct timespec& time);

// The current time, to the second.
UtcSeconds utc_now();

}  // namespace vesk::offload
