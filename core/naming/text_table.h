#pragma once
// A hash table of texts with a small value each, for the hundreds of thousands of file names a
// conflict check looks up: the entries in one array and the slots in another (open addressing),
// no allocation per entry and one comparison of texts per hit. The table holds views: the texts
// must outlive it.
//
//   TextTable<std::size_t> first;
//   if (const std::size_t* earlier = first.insert(key, i)) { /* key was there, for *earlier */ }
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vesk {

template <typename Value>
class TextTable {
public:
    explicit TextTable(std::size_t expected = 0) {
        entries_.reserve(expected);
        rehash(capacity_for(expected));
    }

    // The value stored for text, or nullptr.
    const Value* find(std::string_view text) const {
        const std::size_t hash = std::hash<std::string_view>{}(text);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const std::uint32_t slot = slots_[at];
            if (slot == 0) return nullptr;
            const Entry& entry = entries_[slot - 1];
            if (entry.hash == hash && entry.text == text) return &entry.value;
        }
    }

    // Adds text with value, or leaves the table as it is when text is in it already: then the
    // value stored earlier is returned, else nullptr.
    const Value* insert(std::string_view text, Value value) {
        if ((entries_.size() + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
        const std::size_t hash = std::hash<std::string_view>{}(text);
        std::size_t at = hash & mask_;
        for (; slots_[at] != 0; at = (at + 1) & mask_) {
            const Entry& entry = entries_[slots_[at] - 1];
            if (entry.hash == hash && entry.text == text) return &entry.value;
        }
        entries_.push_back(Entry{text, hash, value});
        slots_[at] = static_cast<std::uint32_t>(entries_.size());
        return nullptr;
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string_view text;
        std::size_t hash;
        Value value;
    };

    static std::size_t capacity_for(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        return capacity;
    }

    void rehash(std::size_t capacity) {
        slots_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t at = entries_[i].hash & mask_;
            while (slots_[at] != 0) at = (at + 1) & mask_;
            slots_[at] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

}  // namespace vesk
