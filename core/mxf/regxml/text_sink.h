#pragma once
// The RegXML writer's output: a string written through a cursor. The string is grown ahead in
// large steps and its size set once at the end, so the hundreds of short pieces of a document
// (indentation, tags, values) each cost a bounds check and a short copy, not a call into the
// string's append.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vesk::regxml {

class TextSink {
public:
    // Appends after what `s` holds; `finish` must be called before `s` is used again.
    explicit TextSink(std::string& s) : s_(s), base_(s.data()), len_(s.size()), cap_(s.size()) {}

    // Gives the string its final size.
    void finish() { s_.resize(len_); }

    std::size_t size() const { return len_; }
    const char* data() const { return base_; }
    // Drops what was written after `n` (never grows).
    void resize(std::size_t n) { len_ = n; }
    void reserve(std::size_t n) {
        if (cap_ < n) grow_to(n);
    }

    // Room for `n` more bytes at the cursor; `advance_to` then moves the cursor past what was
    // written there.
    char* room(std::size_t n) {
        if (cap_ - len_ < n) [[unlikely]]
            grow_to(std::max(cap_ * 2, len_ + n + 256));
        return base_ + len_;
    }
    void advance_to(const char* end) { len_ = static_cast<std::size_t>(end - base_); }

    void append(const char* p, std::size_t n) {
        copy_short(room(n), p, n);
        len_ += n;
    }
    TextSink& operator+=(std::string_view v) {
        append(v.data(), v.size());
        return *this;
    }
    TextSink& operator+=(const char* v) { return *this += std::string_view(v); }
    TextSink& operator+=(char c) {
        *room(1) = c;
        ++len_;
        return *this;
    }

private:
    std::string& s_;
    char* base_;
    std::size_t len_;
    std::size_t cap_;  // the string's size: everything up to it may be written

    // Grows the string without clearing the new bytes: they are written before they are read.
    // The size is the one asked for, not the count handed to the callback: GCC 12's library
    // hands over the new capacity there.
    [[gnu::noinline]] void grow_to(std::size_t n) {
        s_.resize_and_overwrite(n, [n](char*, std::size_t) { return n; });
        base_ = s_.data();
        cap_ = n;
    }

    // Most pieces are a few dozen bytes: copied with overlapping word moves instead of a call.
    static void copy_short(char* d, const char* p, std::size_t n) {
        if (n >= 8 && n <= 32) {
            std::uint64_t a, b;
            if (n > 16) {
                std::uint64_t c, e;
                std::memcpy(&a, p, 8);
                std::memcpy(&b, p + 8, 8);
                std::memcpy(&c, p + n - 16, 8);
                std::memcpy(&e, p + n - 8, 8);
                std::memcpy(d, &a, 8);
                std::memcpy(d + 8, &b, 8);
                std::memcpy(d + n - 16, &c, 8);
                std::memcpy(d + n - 8, &e, 8);
            } else {
                std::memcpy(&a, p, 8);
                std::memcpy(&b, p + n - 8, 8);
                std::memcpy(d, &a, 8);
                std::memcpy(d + n - 8, &b, 8);
            }
        } else if (n < 8) {
            for (std::size_t i = 0; i < n; ++i) d[i] = p[i];
        } else {
            std::memcpy(d, p, n);
        }
    }
};

}  // namespace vesk::regxml
