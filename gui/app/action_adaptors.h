#pragma once
// Registering an operation under an action name, with what it takes from the page's message.
// One adaptor for every screen: the operation is called only when the message carries what it
// needs (a message without it changes nothing), inside one state write when it takes the
// AppState, or with the state cell when it decides itself whether and when to write (it may
// open the project database).
//
//   add_plain(table, "learn_apply", learn_apply);                       // a click
//   add_action(table, "set_prefix", message_value, set_prefix);          // an input's text
//   add_action(table, "wizard_cycle_role", first_index, wizard_cycle_role);
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "gui/app/app_actions.h"

namespace vesk {

// What an operation takes from a message; nullopt when the message does not carry it.
inline std::optional<std::string> message_value(const ui::Message& m) { return m.value; }
inline std::optional<bool> message_checked(const ui::Message& m) { return m.checked; }
inline std::optional<std::string> first_text(const ui::Message& m) { return m.arg_string(0); }
inline std::optional<std::size_t> first_index(const ui::Message& m) {
    auto index = m.arg_u64(0);
    return index ? std::optional<std::size_t>(static_cast<std::size_t>(*index)) : std::nullopt;
}
// A checkbox's new state, or the value a clicked row asks for (its first argument).
inline std::optional<bool> checked_or_first_flag(const ui::Message& m) {
    if (m.checked) return m.checked;
    if (!m.args.empty() && m.args[0].is_boolean()) return m.args[0].get<bool>();
    return std::nullopt;
}

template <typename Read, typename Operation>
void add_action(AppActions& table, std::string name, Read read, Operation operation) {
    table.add(std::move(name), [read, operation](AppContext& ctx, const ui::Message& m) {
        auto value = read(m);
        if (!value) return;
        if constexpr (std::is_invocable_v<Operation, StateCell&, decltype(std::move(*value))>) {
            operation(ctx.cell, std::move(*value));
        } else {
            ctx.cell.write([&](AppState& s) { operation(s, std::move(*value)); });
        }
    });
}

// The operation takes nothing from the message: a button's click.
template <typename Operation>
void add_plain(AppActions& table, std::string name, Operation operation) {
    table.add(std::move(name), [operation](AppContext& ctx, const ui::Message&) {
        if constexpr (std::is_invocable_v<Operation, StateCell&>) {
            operation(ctx.cell);
        } else {
            ctx.cell.write([&](AppState& s) { operation(s); });
        }
    });
}

}  // namespace vesk
