/*
 * Serialises a node tree to HTML by depth-first recursion, appending to one string. Text and
 * attribute values pass through the escaper, while tags and attribute names must pass narrow
 * character checks. A refused tag drops the element with its whole subtree; a refused attribute
 * name drops only that attribute.
 */
#include "gui/ui/render.h"

#include <algorithm>
#include <array>

namespace vesk::ui {

namespace {

bool is_void_element(std::string_view tag) {
    // embed, base, link and meta are also forbidden below, and render_html tests that first, so
    // they never get as far as this list.
    static constexpr std::array<std::string_view, 13> kVoid = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"};
    return std::ranges::find(kVoid, tag) != kVoid.end();
}

// Elements whose content is not parsed as markup, or that load or run code: components never need
// them, and the document adds its own scripts and styles outside the tree.
bool is_forbidden_element(std::string_view tag) {
    static constexpr std::array<std::string_view, 12> kForbidden = {
        "script", "style", "iframe", "frame", "object", "embed", "template", "noscript", "base", "link", "meta", "svg"};
    return std::ranges::find(kForbidden, tag) != kForbidden.end();
}

// Lower-case ASCII letters and digits, starting with a letter: "h1" passes, while "1h", "DIV" and
// "my-tag" do not.
bool is_valid_tag(std::string_view tag) {
    if (tag.empty() || !(tag[0] >= 'a' && tag[0] <= 'z')) return false;
    return std::ranges::all_of(tag, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool is_valid_attribute_name(std::string_view name) {
    // Only a leading "on" is refused below, so "onclick" fails but "data-on-click" passes.
    if (name.empty() || !(name[0] >= 'a' && name[0] <= 'z')) return false;
    // Inline event handlers are never written; events go through data-on-* and the bridge.
    if (name.starts_with("on")) return false;
    return std::ranges::all_of(
        name, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

}  // namespace

// Works byte by byte: in UTF-8 the bytes of a multi-byte character are all 0x80 or above, so they
// match no case and pass through unchanged.
void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
}

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

void render_html(const Node& node, std::string& out) {
    if (node.is_text()) {
        append_escaped(out, node.text());
        return;
    }
    const std::string& tag = node.tag();
    if (!is_valid_tag(tag) || is_forbidden_element(tag)) return;
    out += '<';
    out += tag;
    for (const Attribute& a : node.attributes()) {
        if (!is_valid_attribute_name(a.name)) continue;
        out += ' ';
        out += a.name;
        out += "=\"";
        append_escaped(out, a.value);
        out += '"';
    }
    out += '>';
    // A void element takes no end tag, so children added to it are not written either.
    if (is_void_element(tag)) return;
    for (const Node& child : node.children()) render_html(child, out);
    out += "</";
    out += tag;
    out += '>';
}

std::string render_html(const Node& node) {
    std::string out;
    render_html(node, out);
    return out;
}

}  // namespace vesk::ui
