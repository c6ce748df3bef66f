/*
 * Builds the node tree that the renderer turns into HTML. Attributes sit in a vector searched by
 * name, so setting one again replaces its value and keeps its place, while cls extends the value.
 * A node's kind is not stored separately: an empty tag means text.
 */
#include "gui/ui/node.h"

#include <algorithm>

namespace vesk::ui {

Node Node::element(std::string tag) {
    Node n;
    n.tag_ = std::move(tag);
    return n;
}

Node Node::text_node(std::string text) {
    Node n;
    n.text_ = std::move(text);
    return n;
}

// The pointer leads into attributes_, so use it before the node's attributes change.
const std::string* Node::attribute(std::string_view name) const {
    auto it = std::ranges::find(attributes_, name, &Attribute::name);
    return it == attributes_.end() ? nullptr : &it->value;
}

Node& Node::attr(std::string name, std::string value) & {
    auto it = std::ranges::find(attributes_, name, &Attribute::name);
    if (it != attributes_.end()) it->value = std::move(value);
    else attributes_.push_back({std::move(name), std::move(value)});
    return *this;
}

Node& Node::cls(std::string_view classes) & {
    if (classes.empty()) return *this;
    auto it = std::ranges::find(attributes_, std::string_view("class"), &Attribute::name);
    if (it == attributes_.end()) {
        attributes_.push_back({"class", std::string(classes)});
    } else if (it->value.empty()) {
        it->value = classes;
    } else {
        it->value += ' ';
        it->value += classes;
    }
    return *this;
}

// Off removes the attribute, because HTML takes a boolean attribute as on whenever it is present,
// even with an empty value.
Node& Node::flag(std::string name, bool on) & {
    if (on) return attr(std::move(name), "");
    std::erase_if(attributes_, [&](const Attribute& a) { return a.name == name; });
    return *this;
}

Node& Node::on(std::string_view event, std::string action, nlohmann::json args) & {
    attr(event_attribute(event), std::move(action));
    // A bare 7 becomes [7], so the action finds it as argument 0. The node has one data-args for
    // all its events: a second on() replaces the arguments of the first.
    if (!args.is_array()) args = nlohmann::json::array({std::move(args)});
    return attr(std::string(kArgsAttribute), args.dump());
}

Node& Node::text(std::string value) & {
    children_.push_back(text_node(std::move(value)));
    return *this;
}

Node& Node::add(Node child) & {
    children_.push_back(std::move(child));
    return *this;
}

Node& Node::add(std::vector<Node> nodes) & {
    for (Node& n : nodes) children_.push_back(std::move(n));
    return *this;
}

std::string event_attribute(std::string_view event) { return "data-on-" + std::string(event); }

}  // namespace vesk::ui
