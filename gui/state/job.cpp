#include "gui/state/job.h"

#include "core/naming/unicode_text.h"
#include "core/utf8.h"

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
    return utf8_lossy(last);
}

PreviewKey preview_key(const Job& job, const Settings& settings) {
    return PreviewKey{
        .analysis_version = job.analysis.version(),
        .check = job.state.is<JobState::Ready>(),
        .settings = settings,
        .slash_choices = job.slash_choices,
    };
}

bool preview_current(const Job& job, const Settings& settings) {
    return job.preview.view && job.preview.key == preview_key(job, settings);
}

}  // namespace vesk
