#pragma once
// The learn dialog's state, as AppState holds it while the dialog is open; what the
// dialog does is gui/app/learn_dialog.h.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

struct LearnChannel {
    std::string id;  // track identifier of an audio file: "A01"
    std::string label;

    bool operator==(const LearnChannel&) const = default;
};

struct LearnCamera {
    std::string id;   // the camera as found in the media's package names
    std::string key;  // the key the user gives it; labels are stored under this key
    std::vector<LearnChannel> channels;  // ascending by id

    bool operator==(const LearnCamera&) const = default;
};

struct LearnDialog {
    std::vector<LearnCamera> cameras;  // ascending by id (byte order)
    std::size_t index = 0;              // the page shown
    bool use_labels = false;            // "Use learned labels in filenames"

    bool operator==(const LearnDialog&) const = default;
};

}  // namespace vesk
