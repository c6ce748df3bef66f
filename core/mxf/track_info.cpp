#include "core/mxf/track_info.h"

#include <cstdio>

namespace vesk {

std::string TrackInfo::track_identifier() const {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%c%02u", track_type == TrackType::Video ? 'V' : 'A',
                  static_cast<unsigned>(track_number));
    return buffer;
}

}  // namespace vesk
