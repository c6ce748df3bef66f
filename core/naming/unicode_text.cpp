#include "core/naming/unicode_text.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <vector>

namespace vesk {

namespace {

// Appends the NFC form of valid UTF-8 `run` to out; the run as it is where ICU has no answer.
void append_nfc(std::string& out, std::string_view run) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc) {
        out.append(run);
        return;
    }
    const icu::StringPiece piece(run.data(), static_cast<int32_t>(run.size()));
    if (nfc->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) {
        out.append(run);
        return;
    }
    status = U_ZERO_ERROR;
    std::string normalized;
    icu::StringByteSink<std::string> sink(&normalized, static_cast<int32_t>(run.size()));
    nfc->normalizeUTF8(0, piece, sink, nullptr, status);
    out.append(U_SUCCESS(status) ? std::string_view(normalized) : run);
}

}  // namespace

std::string to_nfc(std::string_view text) {
    std::string out(text);
    to_nfc_in_place(out);
    return out;
}

void to_nfc_in_place(std::string& text, std::size_t from) {
    const auto non_ascii = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                                        text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (non_ascii == text.end()) return;
    // ASCII before the first other character stays as it is, but the last one of it may be the
    // base a combining mark composes with ("e" + U+0301): start one character early.
    std::size_t start = static_cast<std::size_t>(non_ascii - text.begin());
    if (start > from) --start;
    // Ill-formed bytes are kept as they are, between the normalised runs around them.
    std::string out;
    std::string_view rest = std::string_view(text).substr(start);
    while (!rest.empty()) {
        const auto error = utf8_error(rest);
        const std::size_t valid = error ? error->valid_up_to : rest.size();
        append_nfc(out, rest.substr(0, valid));
        if (!error) break;
        const std::size_t bad = error->error_len ? error->error_len : rest.size() - valid;
        out.append(rest.substr(valid, bad));
        rest.remove_prefix(valid + bad);
    }
    text.replace(start, std::string::npos, out);
}

std::string_view first_chars(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += utf8_unit_at(text, pos).length;
    return text.substr(0, pos);
}

std::string_view last_chars(std::string_view text, std::size_t count) {
    std::vector<std::size_t> starts;
    // Character boundaries are found from the front, so every start is noted before counting back.
    for (std::size_t pos = 0; pos < text.size(); pos += utf8_unit_at(text, pos).length) starts.push_back(pos);
    if (count >= starts.size()) return text;
    return text.substr(starts[starts.size() - count]);
}

}  // namespace vesk
