#pragma once
// The project dialog's state, as AppState holds it while the dialog is open; what the
// dialog does is gui/app/project_dialog.h.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

struct ProjectDialog {
    std::vector<std::string> projects;  // "_default" first, then ascending
    std::string new_name;
    std::string rename_value;
    std::optional<std::string> renaming;   // the row in rename mode
    std::optional<std::string> deleting;   // the row asking to confirm a delete
    std::optional<std::string> resetting;  // the row asking to confirm a reset
    bool media_mismatch = false;           // the note that the media differ from Default's
    bool loading = false;                  // the list is being read

    bool operator==(const ProjectDialog&) const = default;
};

}  // namespace vesk
