#pragma once
// The RegXML text forms of MXF values that have one fixed form: identifiers, time stamps,
// rationals, numbers and strings. Each appends UTF-8 text (not yet XML-escaped) to `out`.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vesk::regxml {

// "urn:smpte:ul:060e2b34.01010101.01030302.01000000"
void append_ul(std::string& out, const std::uint8_t* p16);
// "urn:uuid:14d51d6b-c05d-4f06-727e-3dd49c8b2024"
void append_uuid(std::string& out, const std::uint8_t* p16);
// An AUID: a universal label as is, or, when the first byte has its high bit set, a UUID
// stored with its two halves swapped.
void append_auid(std::string& out, const std::uint8_t* p16);
// "urn:smpte:umid:" and eight groups of eight hex digits.
void append_umid(std::string& out, const std::uint8_t* p32);
// "2015-05-19T08:52:08.328Z", or "…:08Z" when the fraction (units of 4 ms) is zero.
void append_timestamp(std::string& out, const std::uint8_t* p8);
void append_rational(std::string& out, std::int32_t numerator, std::int32_t denominator);
void append_hex(std::string& out, const std::uint8_t* p, std::size_t n);
void append_float(std::string& out, double v);
double half_to_double(std::uint16_t h);

// Big-endian (or little-endian) UTF-16 up to the first NUL, as UTF-8; unpaired surrogates
// become U+FFFD.
void append_utf16(std::string& out, const std::uint8_t* p, std::size_t n, bool little_endian = false);
// UTF-8 up to the first NUL; invalid sequences become U+FFFD.
void append_utf8(std::string& out, const std::uint8_t* p, std::size_t n);
// A code point as UTF-8.
void append_code_point(std::string& out, std::uint32_t cp);

// The same forms written at `d`, returning the end of what was written; `d` must have room
// for the most each can write (the kMax… constants, 2n for hex, 3 bytes per UTF-16 unit or
// per byte of UTF-8).
inline constexpr std::size_t kMaxUlText = 48, kMaxUuidText = 45, kMaxUmidText = 86, kMaxTimestampText = 40,
                             kMaxRationalText = 24;
char* put_ul(char* d, const std::uint8_t* p16);
char* put_uuid(char* d, const std::uint8_t* p16);
char* put_auid(char* d, const std::uint8_t* p16);
char* put_umid(char* d, const std::uint8_t* p32);
char* put_timestamp(char* d, const std::uint8_t* p8);
char* put_rational(char* d, std::int32_t numerator, std::int32_t denominator);
char* put_hex(char* d, const std::uint8_t* p, std::size_t n);
char* put_utf16(char* d, const std::uint8_t* p, std::size_t n, bool little_endian = false);
char* put_utf8(char* d, const std::uint8_t* p, std::size_t n);

}  // namespace vesk::regxml
