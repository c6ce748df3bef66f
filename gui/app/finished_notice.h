#pragma once
// What the desktop tells the user when a processing run or a rollback ends (the host shows it as
// a desktop notification while its window is not focused).
#include <optional>
#include <string>

#include "gui/state/app_state.h"
#include "gui/app/app_event.h"

namespace vesk {

struct FinishedNotice {
    std::string title;
    std::string body;

    bool operator==(const FinishedNotice&) const = default;
};

// The notice for an event that ends a run or a rollback, read from the state after the event was
// applied; absent for every other event and for a job that is gone.
std::optional<FinishedNotice> finished_notice(const AppState& state, const AppEvent& event);

}  // namespace vesk
