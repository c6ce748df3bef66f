#pragma once
// Registering an operation that takes no argument from the message: a button's click.
#include <string>

#include "gui/app/actions.h"

namespace vesk {

// The operation runs inside one state write.
inline void add_plain(AppActions& table, std::string name, void (*operation)(AppState&)) {
    table.add(std::move(name), [operation](AppContext& ctx, const ui::Message&) {
        ctx.cell.write([&](AppState& s) { operation(s); });
    });
}

// The operation decides itself whether and when it writes (it may open the project database).
inline void add_plain(AppActions& table, std::string name, void (*operation)(StateCell&)) {
    table.add(std::move(name), [operation](AppContext& ctx, const ui::Message&) { operation(ctx.cell); });
}

}  // namespace vesk
