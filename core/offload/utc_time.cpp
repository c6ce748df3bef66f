/*
 * Converts clock times to whole UTC seconds and those to text; both text functions share one
 * breakdown into calendar fields and differ only in format.
 */
#include "core/offload/utc_time.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace vesk::offload {

namespace {

std::tm utc_fields(UtcSeconds time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm fields{};
    ::gmtime_r(&t, &fields);
    return fields;
}

}  // namespace

std::string utc_date_time_text(UtcSeconds time) { return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", utc_fields(time)); }

std::string utc_file_name_stamp(UtcSeconds time) { return fmt::format("{:%Y-%m-%d_%H%M%S}Z", utc_fields(time)); }

// Drops tv_nsec, so 10.9 s becomes 10 s, rounding down as utc_now does.
UtcSeconds utc_seconds(const struct timespec& time) { return UtcSeconds(std::chrono::seconds(time.tv_sec)); }

UtcSeconds utc_now() { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); }

}  // namespace vesk::offload
