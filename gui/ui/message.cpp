/*
 * Turns the bridge's JSON text into a checked Message. parse_message parses without exceptions,
 * then read_fields copies one field after another and gives up at the first wrong type, so a
 * caller gets a whole Message or none. The types inside args are checked only when arg_u64 or
 * arg_string asks for one.
 */
#include "gui/ui/message.h"

namespace vesk::ui {

namespace {

using nlohmann::json;

bool is_bridge_event(std::string_view event) { return event == "ready" || event == "drop"; }

// Absent and null both mean "not given": they succeed and leave out untouched. Only a present
// value of another type fails.
bool read_optional_string(const json& object, const char* name, std::optional<std::string>& out) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool read_fields(const json& j, Message& m) {
    auto event = j.find("event");
    if (event == j.end() || !event->is_string()) return false;
    m.event = event->get<std::string>();
    if (m.event.empty()) return false;

    if (auto action = j.find("action"); action != j.end() && !action->is_null()) {
        if (!action->is_string()) return false;
        m.action = action->get<std::string>();
    }
    if (auto args = j.find("args"); args != j.end() && !args->is_null()) {
        if (!args->is_array()) return false;
        m.args = *args;
    }
    if (!read_optional_string(j, "value", m.value) || !read_optional_string(j, "key", m.key)) return false;
    if (auto checked = j.find("checked"); checked != j.end() && !checked->is_null()) {
        if (!checked->is_boolean()) return false;
        m.checked = checked->get<bool>();
    }
    // A list is required, but an empty one passes. In other events a "paths" field is not looked
    // at.
    if (m.event == "drop") {
        auto paths = j.find("paths");
        if (paths == j.end() || !paths->is_array()) return false;
        for (const json& p : *paths) {
            if (!p.is_string()) return false;
            m.paths.push_back(p.get<std::string>());
        }
    }
    // A control's message always names its action; the bridge's own never do.
    return is_bridge_event(m.event) ? m.action.empty() : !m.action.empty();
}

}  // namespace

// The parser stores 3 as unsigned but -1 as signed and 3.0 as floating point, so the last two give
// nullopt, as does an index past the end.
std::optional<std::uint64_t> Message::arg_u64(std::size_t i) const {
    if (i >= args.size() || !args[i].is_number_unsigned()) return std::nullopt;
    return args[i].get<std::uint64_t>();
}

std::optional<std::string> Message::arg_string(std::size_t i) const {
    if (i >= args.size() || !args[i].is_string()) return std::nullopt;
    return args[i].get<std::string>();
}

std::optional<Message> parse_message(std::string_view text) {
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Text that does not parse yields a discarded value, which is no object, so it leaves here
    // too.
    if (!j.is_object()) return std::nullopt;
    Message m;
    if (!read_fields(j, m)) return std::nullopt;
    return m;
}

}  // namespace vesk::ui
