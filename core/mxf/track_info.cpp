#include "core/mxf/track_info.h"

namespace vesk {

std::string TrackInfo::track_identifier() const {
    // "%c%02u" without the formatter: every plan row asks for it.
    std::string text(1, track_type == TrackType::Video ? 'V' : 'A');
    const unsigned number = track_number;
    if (number >= 100) text.push_back(static_cast<char>('0' + number / 100));
    text.push_back(static_cast<char>('0' + number / 10 % 10));
    text.push_back(static_cast<char>('0' + number % 10));
    return text;
}

}  // namespace vesk
