/*
 * Turns a SHA-512 digest into the text of a C4 id. c4_id_of hashes the bytes with OpenSSL and
 * passes the digest to c4_id_from_sha512, which also works alone.
 */
#include "core/offload/c4_id.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace vesk::offload {

namespace {

constexpr std::string_view base58_alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

}  // namespace

std::string c4_id_from_sha512(const std::array<std::uint8_t, 64>& digest) {
    // Long division of the 512-bit big-endian number by 58, one base-58 digit per pass, the
    // least significant digit first.
    std::array<std::uint8_t, 64> number = digest;
    std::string text(c4_id_length, base58_alphabet[0]);
    text[0] = 'c';
    text[1] = '4';
    // 58^88 is larger than 2^512, so 88 passes use up the whole number; once it reaches zero, the
    // remaining passes write '1'.
    for (std::size_t position = c4_id_length - 1; position >= 2; --position) {
        unsigned remainder = 0;
        for (std::uint8_t& byte : number) {
            // The remainder is at most 57, so value is at most 57 * 256 + 255 = 14847 and its
            // quotient, 255, still fits a byte.
            const unsigned value = (remainder << 8) | byte;
            byte = static_cast<std::uint8_t>(value / 58);
            remainder = value % 58;
        }
        text[position] = base58_alphabet[remainder];
    }
    return text;
}

std::string c4_id_of(std::string_view bytes) {
    std::array<std::uint8_t, 64> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha512(), nullptr) != 1 ||
        length != digest.size())
        throw std::runtime_error("SHA-512 is not available from libcrypto");
    return c4_id_from_sha512(digest);
}

}  // namespace vesk::offload
