#pragma once
// What a control's action handler may use: the state cell, the event channel's sending end, the
// desktop's folder chooser and the way background threads are started.
#include <filesystem>
#include <functional>
#include <vector>

#include "gui/app/worker.h"
#include "gui/app/event_channel.h"
#include "gui/app/state_cell.h"
#include "gui/state/view_local.h"

namespace vesk {

// multiple: several folders (drop zone) or one (destination). done runs on the user-interface
// thread with the chosen folders, none when cancelled, and never after the window is gone.
using FolderChooser =
    std::function<void(bool multiple, std::function<void(std::vector<std::filesystem::path>)> done)>;

struct AppContext {
    StateCell& cell;
    EventSender sender;
    FolderChooser choose_folders;
    ThreadStarter start_thread = detached_thread_starter();
    // The views' own interaction state (folded sections); absent where no page shows them.
    ViewLocal* view = nullptr;
};

}  // namespace vesk
