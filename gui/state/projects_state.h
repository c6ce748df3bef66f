#pragma once
// What the window keeps while the project database answers on its worker: the change of
// project (or of its settings) under way, the steps waiting to be posted, and the last failure
// to show.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/project_database/project_settings.h"

namespace vesk {

class EventSender;

// A change of the current project, or of its stored settings, asked of the database and not
// answered yet. While it is pending, settings changes are not saved: they would write the
// previous project's settings over the row being loaded. When the answer comes, every setting
// the user changed meanwhile keeps the user's value, every other one takes the loaded value,
// and the result is saved when it differs from what was loaded.
struct ProjectChange {
    std::uint64_t ticket = 0;
    std::optional<std::string> project;  // the project being loaded, or renamed to; absent: default
    ProjectSettings before;              // the remembered settings in use when it was asked
    bool loads_settings = true;          // false: only the current project may change
    // The load failed: the settings in use are not the project's, so they are still not saved
    // (choosing the project again retries).
    std::optional<std::string> error;

    bool operator==(const ProjectChange&) const = default;
};

// A database step the window asks for while changing its state: it runs on the database
// worker and answers through the sender. Posted by the event handlers after the write.
struct DatabaseStep {
    std::function<void(const EventSender& sender)> run;
    bool only_reads = false;  // nothing is lost when it never runs (the window is gone)
};

}  // namespace vesk
