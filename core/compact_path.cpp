/*
 * Cuts the file name straight out of the stored text as a view, but builds a temporary
 * std::filesystem::path to compare or print.
 */
#include "core/compact_path.h"

#include <ostream>

namespace vesk {

std::string_view CompactPath::filename_text() const noexcept {
    const std::string_view text = text_;
    const auto slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

int CompactPath::compare(const std::filesystem::path& other) const { return path().compare(other); }

std::ostream& operator<<(std::ostream& out, const CompactPath& path) { return out << path.path(); }

}  // namespace vesk
