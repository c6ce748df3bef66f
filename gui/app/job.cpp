#include "gui/app/job.h"

#include "core/naming/unicode_text.h"

namespace vesk {

std::string Job::title() const {
    if (folders.empty()) return "Job";
    // The last real component: "/media/CARD_01/" and "/media/CARD_01/." are both CARD_01, while
    // "/", "." and "media/.." name no folder of their own.
    std::string last;
    for (const auto& part : folders.front()) {
        const std::string& bytes = part.native();
        if (bytes.empty() || bytes == ".") continue;
        last = bytes;
    }
    if (last.empty() || last == "/" || last == "..") return "Job";
    return to_valid_utf8(last);
}

}  // namespace vesk
