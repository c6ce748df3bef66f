/*
 * Builds RegXML text by plain string concatenation, from the inside out: small pieces are wrapped
 * into tracks and descriptors, those into packages, and the packages into a document. The pieces
 * share the r1 prefix, which is bound only on the root that document() writes, so a piece is not
 * well-formed XML on its own. Siblings appear in the order in which the caller joins them.
 */
#pragma once
// Hand-written RegXML documents shaped like the reader's output for an OP-Atom header, built
// from small pieces so each test states only what it is about.
#include <string>
#include <vector>

namespace vesk::test {

// Content goes in unescaped, so it can be text or further elements; a literal & or < must already
// be escaped by the caller.
inline std::string element(const std::string& name, const std::string& content) {
    return "<r1:" + name + ">" + content + "</r1:" + name + ">";
}

// Ids differ only in the last group, so two are equal exactly when their last arguments are.
inline std::string umid(const std::string& last) {
    return "urn:smpte:umid:060a2b34.01010105.01010f20.13000000.00000000.00000000.00000000." + last;
}

inline std::string source_clip(const std::string& source_package_id, const std::string& length = "5") {
    return element("SourceClip", element("ComponentLength", length) + element("SourcePackageID", source_package_id));
}

// An empty start or fps leaves its element out, which lets a test model a missing property.
// DropFrame is written in either case.
inline std::string timecode_component(const std::string& start, const std::string& fps, bool drop_frame = false) {
    std::string body;
    if (!start.empty()) body += element("StartTimecode", start);
    if (!fps.empty()) body += element("FramesPerSecond", fps);
    return element("Timecode", body + element("DropFrame", drop_frame ? "True" : "False"));
}

inline std::string track(const std::string& edit_rate, const std::string& components) {
    return element("TimelineTrack",
                   element("EditRate", edit_rate) +
                       element("TrackSegment", element("Sequence", element("ComponentObjects", components))));
}

// Properties (name, value) as elements, in order.
inline std::string properties(const std::vector<std::pair<std::string, std::string>>& props) {
    std::string out;
    for (const auto& [name, value] : props) out += element(name, value);
    return out;
}

// Without tracks, PackageTracks is left out altogether, not written empty. A descriptor belongs in
// body.
inline std::string package(const std::string& kind, const std::string& body, const std::string& tracks = {}) {
    return element(kind, body + (tracks.empty() ? "" : element("PackageTracks", tracks)));
}

inline std::string descriptor(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& props) {
    return element("EssenceDescription", element(kind, properties(props)));
}

inline std::string document(const std::string& operational_pattern, const std::string& packages) {
    // An empty pattern omits the element, giving a header that states none.
    std::string op = operational_pattern.empty() ? "" : element("OperationalPattern", operational_pattern);
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<r1:Preface xmlns:r1="http://www.smpte-ra.org/reg/335/2012">)" +
           op + element("ContentStorageObject", element("ContentStorage", element("Packages", packages))) +
           "</r1:Preface>";
}

inline constexpr const char* op_atom = "urn:smpte:ul:060e2b34.04010102.0d010201.10000000";

}  // namespace vesk::test
