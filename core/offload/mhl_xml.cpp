/*
 * Reads a file whole, parses it and finds elements in the result, turning system and parse errors
 * into Results.
 */
#include "core/offload/mhl_xml.h"

#include <string>

#include <unistd.h>

#include <cerrno>

#include "core/regular_file.h"
#include "core/utf8.h"

namespace vesk::offload {

// The view points into the node's own name, so it must not outlive the document.
std::string_view local_name(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && local_name(child) == name) return child;
    return {};
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
    RegularFile file = VESK_TRY(RegularFile::open(path));
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::io(errno, path));
        }
        // Only a read of 0 bytes means the end; a short read just appends what came and goes on.
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

Result<void> load_xml(pugi::xml_document& document, std::string_view xml, const std::filesystem::path& shown) {
    // load_buffer works on a copy, so `xml` may go once this returns. The input is read as UTF-8
    // whatever its declaration says.
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!parsed)
        return fail(Error::metadata_parse(utf8_lossy(shown.native()) + ": " + parsed.description() + " at byte " +
                                          std::to_string(parsed.offset)));
    return {};
}

}  // namespace vesk::offload
