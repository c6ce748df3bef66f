#pragma once
// One message from the page's bridge: {event, action, args, value, checked, key}, or the
// bridge's own "ready" and "drop" (with paths). Anything else is not a message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vesk::ui {

struct Message {
    std::string event;                 // "click", "input", "change", "keydown", "ready", "drop"
    std::string action;                // empty for the bridge's own messages
    nlohmann::json args = nlohmann::json::array();
    std::optional<std::string> value;  // an input's or select's value
    std::optional<bool> checked;       // a checkbox's state
    std::optional<std::string> key;    // the key of a keydown
    std::vector<std::string> paths;    // "drop" only

    // Argument i as a job id or index: a non-negative integer, absent otherwise.
    std::optional<std::uint64_t> arg_u64(std::size_t i) const;
    std::optional<std::string> arg_string(std::size_t i) const;
};

// Absent for anything that is not a JSON object of exactly that shape (wrong types, missing
// event, a drop without a list of texts, an action message without an action).
std::optional<Message> parse_message(std::string_view json);

}  // namespace vesk::ui
