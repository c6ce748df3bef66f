/*
 * Draws the web host's token from the kernel and compares presented tokens with it.
 */
#include "gui/host/web/access_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace vesk::web {

std::optional<std::string> make_access_token() {
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may deliver fewer bytes than asked, so each pass requests only the remainder;
        // an interrupted call is simply repeated.
        ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(n);
    }
    constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first: byte 0x3f becomes "3f".
        token += digits[b >> 4];
        token += digits[b & 0x0f];
    }
    return token;
}

bool tokens_equal(std::string_view expected, std::string_view given) {
    // The length of the token is no secret; its bytes are compared without early exit.
    if (expected.size() != given.size()) return false;
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // OR keeps any differing bit, so later equal bytes cannot clear an earlier mismatch.
        difference |= static_cast<std::uint8_t>(expected[i] ^ given[i]);
    }
    return difference == 0;
}

}  // namespace vesk::web
