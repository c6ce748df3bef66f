#pragma once
// Small open-addressing maps from a 16-byte label or a 16-bit local tag to an int. Every file
// looks up hundreds of keys, and the node-based standard map costs an allocation per entry and
// a division per lookup; these keep the keys in one array, probe linearly and take the slot
// from the high bits of a multiplicative hash (labels share long prefixes, so their low bits
// alone would collide).
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/mxf/regxml/klv.h"

namespace vesk::regxml {

struct UlKeyTraits {
    static std::uint64_t hash(const Ul& ul) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, ul.data(), 8);
        std::memcpy(&b, ul.data() + 8, 8);
        std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full;
        return (h ^ h >> 29) * 0x94D049BB133111EBull;
    }
    static bool equal(const Ul& x, const Ul& y) { return std::memcmp(x.data(), y.data(), 16) == 0; }
};

struct TagKeyTraits {
    static std::uint64_t hash(std::uint16_t tag) { return (tag + 1ull) * 0x9E3779B97F4A7C15ull; }
    static bool equal(std::uint16_t x, std::uint16_t y) { return x == y; }
};

// Key → non-negative int. `value` -1 marks an empty slot.
template <typename Key, typename Traits>
class FlatIndex {
public:
    FlatIndex() = default;  // no storage until the first key

    // Room for `n` keys without growing.
    void reserve(std::size_t n) {
        std::size_t want = std::bit_ceil(n * 2 + 2);
        if (want > slots_.size()) rehash(want);
    }

    // The value stored for the key, or -1.
    int find(const Key& key) const {
        if (slots_.empty()) return -1;
        for (std::size_t i = slot(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.value < 0) return -1;
            if (Traits::equal(s.key, key)) return s.value;
        }
    }
    bool contains(const Key& key) const { return find(key) >= 0; }

    // Stores the value unless the key is present; returns the value the key now has.
    int try_emplace(const Key& key, int value) {
        if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        std::size_t i = place(key);
        if (slots_[i].value >= 0) return slots_[i].value;
        slots_[i] = {key, value};
        ++size_;
        return value;
    }

    // Stores the value, replacing the one the key had.
    void assign(const Key& key, int value) {
        if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        std::size_t i = place(key);
        if (slots_[i].value < 0) ++size_;
        slots_[i] = {key, value};
    }

    std::size_t size() const { return size_; }

    // Calls f(key, value) for every key, in no particular order.
    template <typename F>
    void for_each(F&& f) const {
        for (const Slot& s : slots_)
            if (s.value >= 0) f(s.key, s.value);
    }

    // No keys, the storage kept for the next ones.
    void clear() {
        if (size_ == 0) return;
        for (Slot& s : slots_) s.value = -1;
        size_ = 0;
    }

private:
    struct Slot {
        Key key{};
        int value = -1;
    };
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    int shift_ = 0;
    std::size_t size_ = 0;

    std::size_t slot(const Key& key) const { return static_cast<std::size_t>(Traits::hash(key) >> shift_); }

    // The slot holding the key, or the empty slot where it belongs.
    std::size_t place(const Key& key) const {
        for (std::size_t i = slot(key);; i = (i + 1) & mask_)
            if (slots_[i].value < 0 || Traits::equal(slots_[i].key, key)) return i;
    }

    void rehash(std::size_t capacity) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        shift_ = 64 - std::countr_zero(capacity);
        size_ = 0;
        for (const Slot& s : old)
            if (s.value >= 0) slots_[place(s.key)] = s, ++size_;
    }
};

using UlIndex = FlatIndex<Ul, UlKeyTraits>;
using TagIndex = FlatIndex<std::uint16_t, TagKeyTraits>;

}  // namespace vesk::regxml
