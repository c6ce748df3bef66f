#pragma once
// Time stamps as people read them: the journals keep UTC ("2024-03-14T10:22:33Z"); the window
// shows them in the local time zone.
#include <string>
#include <string_view>

namespace vesk {

// "14 Mar 2024, 11:22" in the local time zone for a "%Y-%m-%dT%H:%M:%SZ" UTC stamp; any other
// text comes back unchanged (an edited journal still shows what it holds).
std::string local_time_text(std::string_view utc);

}  // namespace vesk
