/*
 * Turns a manifest into XML text by building a pugixml tree in the order the elements are to
 * appear and saving it to a string, and translates actions to and from their words. pugixml copies
 * the strings it is given, so the temporaries passed through c_str() need not outlive their line.
 * The manifest itself is left unchanged.
 */
#include "core/offload/mhl_manifest.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace vesk::offload {

// The empty text is reached only by a value outside the enumerators.
std::string_view mhl_action_name(MhlAction action) {
    switch (action) {
        case MhlAction::original: return "original";
        case MhlAction::verified: return "verified";
        case MhlAction::failed: return "failed";
    }
    return "";
}

// Not an exact inverse of mhl_action_name: "new" comes back out as "verified". The match is
// case-sensitive, and other words give nullopt.
std::optional<MhlAction> parse_mhl_action(std::string_view name) {
    if (name == "original") return MhlAction::original;
    if (name == "verified" || name == "new") return MhlAction::verified;
    if (name == "failed") return MhlAction::failed;
    return std::nullopt;
}

namespace {

// Appends without looking for an existing child, so a second call with the same name makes a
// second element.
void add_text(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

}  // namespace

std::string manifest_xml(const MhlManifest& manifest) {
    pugi::xml_document document;
    // The declaration has to be the document's first node, and its encoding has to agree with the
    // one passed to save below.
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";

    auto hashlist = document.append_child("hashlist");
    hashlist.append_attribute("version") = "2.0";
    hashlist.append_attribute("xmlns") = std::string(mhl_namespace).c_str();

    auto creator = hashlist.append_child("creatorinfo");
    add_text(creator, "creationdate", utc_date_time_text(manifest.creation_date));
    add_text(creator, "hostname", manifest.host_name);
    auto tool = creator.append_child("tool");
    tool.append_attribute("version") = manifest.tool_version.c_str();
    tool.text().set(manifest.tool_name.c_str());
    // Left out when empty, rather than written as an empty element.
    if (!manifest.comment.empty()) add_text(creator, "comment", manifest.comment);

    auto process = hashlist.append_child("processinfo");
    add_text(process, "process", manifest.process);
    if (!manifest.ignore_patterns.empty()) {
        auto ignore = process.append_child("ignore");
        for (const auto& pattern : manifest.ignore_patterns) add_text(ignore, "pattern", pattern);
    }

    // The schema wants at least one hash inside <hashes>, so a generation of no files has none.
    pugi::xml_node hashes;
    // With no files the node stays null, which is harmless because the loop below then appends
    // nothing to it.
    if (!manifest.files.empty()) hashes = hashlist.append_child("hashes");
    for (const MhlFileEntry& file : manifest.files) {
        auto hash = hashes.append_child("hash");
        auto path = hash.append_child("path");
        path.append_attribute("size") = static_cast<unsigned long long>(file.size);
        path.append_attribute("lastmodificationdate") = utc_date_time_text(file.last_modification).c_str();
        path.text().set(file.path.c_str());
        // Sorted in a copy, as the manifest is const. The stable sort keeps two hashes of one
        // format in the order they were given.
        std::vector<MhlHash> in_order = file.hashes;
        std::ranges::stable_sort(in_order, {}, &MhlHash::format);
        for (const MhlHash& h : in_order) {
            auto element = hash.append_child(std::string(hash_format_name(h.format)).c_str());
            element.append_attribute("action") = std::string(mhl_action_name(h.action)).c_str();
            element.append_attribute("hashdate") = utc_date_time_text(h.hash_date).c_str();
            element.text().set(h.value.c_str());
        }
    }

    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

}  // namespace vesk::offload
