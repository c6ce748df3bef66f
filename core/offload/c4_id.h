#pragma once
// C4 ids (SMPTE ST 2114): the SHA-512 of some bytes as a base-58 number, written with the
// alphabet below, left-padded with '1' (its zero) to 88 characters and prefixed with "c4", so
// that every id is 90 characters long and ids sort as their digests do.
//
//   c4_id_of("") == "c459dsjfscH38cYeXXYogktxf4Cd9ibshE3BHUo6a58hBXmRQdZrAkZzsWcbWtDg5oQstpDuni4Hirj75GEmTc1sFT"
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::offload {

inline constexpr std::size_t c4_id_length = 90;

// The id of a SHA-512 digest (64 bytes, most significant first).
std::string c4_id_from_sha512(const std::array<std::uint8_t, 64>& digest);

// The id of the bytes.
std::string c4_id_of(std::string_view bytes);

}  // namespace vesk::offload
