#pragma once
// What the file system of a target folder does with names, learned once per folder: whether it
// tells letter case apart, and whether it keeps to the names Windows allows (FAT, exFAT, NTFS,
// SMB shares: the drives media is carried on between platforms). Two targets that ext4 keeps
// apart can be one file on such a drive, and a name it takes may be one that the editing
// systems on the other side cannot open; both must show in the plan, not half-way through a run.
//
//   const DestinationRules rules = learn_destination_rules("/media/SHUTTLE/day3");
//   if (auto why = refused_name_reason("CLIP.", rules)) ...   // "ends in a dot"
//   fold_case("Clip_A01.mxf") == fold_case("CLIP_a01.MXF")
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

struct DestinationRules {
    // "exFAT", "FAT", "NTFS", "SMB share" (texts that live as long as the program), or empty
    // when nothing special is known.
    std::string_view file_system;
    // "a.mxf" and "A.mxf" are one name there.
    bool case_insensitive = false;
    // Characters Windows forbids ("<>:\"/\\|?*", controls), a final dot or space and its device
    // names (CON, NUL, COM1, ...) cannot be used there.
    bool windows_names = false;

    bool operator==(const DestinationRules&) const = default;
};

// Learns the rules of `folder`: the file system from statfs(), or for a FUSE mount from its
// subtype in /proc/self/mountinfo or the boot sector of its source. Local file systems that
// tell case apart say so themselves (ext4 and f2fs per folder). Elsewhere whether case counts
// is asked of the folder itself by creating a probe file and looking it up in upper case; the
// probe is always removed. Where no probe can be created (a read-only folder) the file
// system's usual behaviour stands. Never fails: a folder that cannot be asked has no rules.
DestinationRules learn_destination_rules(const std::string& folder);

// Why `name` cannot be used under `rules` ("holds ':'", "ends in a dot", "ends in a space",
// "is a device name on Windows"), or nothing when it can.
std::optional<std::string> refused_name_reason(std::string_view name, const DestinationRules& rules);

// The name with every letter in one case, as a case-insensitive file system compares names
// (each character's simple upper case; bytes that are not UTF-8 stay as they are).
std::string fold_case(std::string_view name);

}  // namespace vesk
