#pragma once
// The element tree that components build. Components never write markup: they build nodes, and the
// renderer escapes every text and attribute value, so text from media files (package names,
// folder names) can only ever appear as text.
//
//   el("div").cls("job-card").on("click", "select_job", {id})
//       .add(el("span").cls("chip ready").text("Ready"))
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vesk::ui {

struct Attribute {
    std::string name;
    std::string value;

    bool operator==(const Attribute&) const = default;
};

class Node {
public:
    // An element (tag: lower-case letters and digits) or a text node.
    static Node element(std::string tag);
    static Node text_node(std::string text);

    bool is_text() const { return tag_.empty(); }
    const std::string& tag() const { return tag_; }
    const std::string& text() const { return text_; }
    const std::vector<Attribute>& attributes() const { return attributes_; }
    const std::vector<Node>& children() const { return children_; }
    // The value of an attribute, or nullptr.
    const std::string* attribute(std::string_view name) const;

    // Builders, usable on temporaries (chained) and on named nodes.
    Node& attr(std::string name, std::string value) &;
    Node&& attr(std::string name, std::string value) && { return std::move(attr(std::move(name), std::move(value))); }
    // Appends to the class list; empty names are skipped.
    Node& cls(std::string_view classes) &;
    Node&& cls(std::string_view classes) && { return std::move(cls(classes)); }
    Node& id(std::string value) & { return attr("id", std::move(value)); }
    Node&& id(std::string value) && { return std::move(id(std::move(value))); }
    Node& title(std::string value) & { return attr("title", std::move(value)); }
    Node&& title(std::string value) && { return std::move(title(std::move(value))); }
    // A boolean attribute such as disabled or checked, present only when on.
    Node& flag(std::string name, bool on = true) &;
    Node&& flag(std::string name, bool on = true) && { return std::move(flag(std::move(name), on)); }
    // Binds a DOM event ("click", "input", "change", "keydown") to a named action with arguments.
    Node& on(std::string_view event, std::string action, nlohmann::json args = nlohmann::json::array()) &;
    Node&& on(std::string_view event, std::string action, nlohmann::json args = nlohmann::json::array()) && {
        return std::move(on(event, std::move(action), std::move(args)));
    }
    // Inline style, applied by the page through the CSS object model (the content policy
    // forbids style attributes in markup).
    Node& style(std::string css) & { return attr("data-vesk-style", std::move(css)); }
    Node&& style(std::string css) && { return std::move(style(std::move(css))); }
    // Appends a text child.
    Node& text(std::string value) &;
    Node&& text(std::string value) && { return std::move(text(std::move(value))); }
    Node& add(Node child) &;
    Node&& add(Node child) && { return std::move(add(std::move(child))); }
    Node& add(std::vector<Node> nodes) &;
    Node&& add(std::vector<Node> nodes) && { return std::move(add(std::move(nodes))); }

    bool operator==(const Node&) const = default;

private:
    std::string tag_;
    std::string text_;
    std::vector<Attribute> attributes_;
    std::vector<Node> children_;
};

inline Node el(std::string tag) { return Node::element(std::move(tag)); }
inline Node text(std::string value) { return Node::text_node(std::move(value)); }

// The attribute names the bridge reads.
std::string event_attribute(std::string_view event);  // "data-on-click"
inline constexpr std::string_view kArgsAttribute = "data-args";

}  // namespace vesk::ui
