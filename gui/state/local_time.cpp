/*
 * Parses a UTC stamp, converts it through time_t to local time and formats that; a stamp that
 * fails a check or the conversion comes back as given.
 */
#include "gui/state/local_time.h"

#include <cstdio>
#include <ctime>

namespace vesk {

std::string local_time_text(std::string_view utc) {
    std::tm parsed{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char zone = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    std::string text(utc);
    int fields = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                             &second, &zone);
    // The length test catches what sscanf lets through: text after the Z, or "2024-3-14T10:22:33Z"
    // with 19 characters. Second 60 admits a leap second.
    if (fields != 7 || zone != 'Z' || text.size() != 20 || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour > 23 || minute > 59 || second > 60)
        return text;
    parsed.tm_year = year - 1900;
    parsed.tm_mon = month - 1;
    parsed.tm_mday = day;
    parsed.tm_hour = hour;
    parsed.tm_min = minute;
    parsed.tm_sec = second;
    // timegm reads the fields as UTC; mktime would take them as local time.
    std::time_t moment = timegm(&parsed);
    std::tm local{};
    if (moment == static_cast<std::time_t>(-1) || !localtime_r(&moment, &local)) return text;
    // Month names are English like every other text of the window, whatever the locale says.
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char out[64];
    std::snprintf(out, sizeof out, "%d %s %d, %02d:%02d", local.tm_mday, months[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min);
    return out;
}

}  // namespace vesk
