#pragma once
// The class an editing system names a DNxHD picture by ("DNxHD 115", "DNxHD 185x"). A VC-3
// compression id fixes the size of every coded frame, so its bit rate, and with it the name,
// follows the frame rate: id 1237 is DNxHD 115 at 23.976 and 24, 120 at 25, 145 at 29.97,
// 240 at 50 and 290 at 59.94.
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// The VC-3 compression id of a DNxHD coding label's last group ("71030000" is 1237): the
// label's code after "71" counts on from 1234. Nothing for another group.
std::optional<int> vc3_compression_id(std::string_view last_group);

// "DNxHD 115", "DNxHD 220x" for a compression id at an edit rate (edit units per
// second; an interlaced picture's edit unit is its frame); nothing when the id is not a
// DNxHD one editing systems name or has no class at that rate (1080i at 23.976).
std::optional<std::string> dnxhd_class_name(int compression_id, double edit_rate);

}  // namespace vesk
