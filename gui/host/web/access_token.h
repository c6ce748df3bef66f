#pragma once
// The secret that guards the loopback web host: every request must carry it.
#include <optional>
#include <string>
#include <string_view>

namespace vesk::web {

// 128 random bits from the kernel as 32 lower-case hex digits; none when no randomness is available.
std::optional<std::string> make_access_token();

// Equality that takes the same time wherever the first difference is, so the token cannot be
// guessed byte by byte from response times.
bool tokens_equal(std::string_view expected, std::string_view given);

}  // namespace vesk::web
