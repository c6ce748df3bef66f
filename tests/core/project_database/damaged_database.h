#pragma once
// Project database files damaged in the ways a disk, a crash or a stray tool leaves them. Each
// is made from a real database holding a few rows, so the damage hits pages that are read.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/project_database/memory_store.h"
#include "tests/support/test_support.h"

namespace vesk::test {

enum class Damage {
    RandomBytes,        // not a database at all
    Truncated,          // a real database cut off in its middle
    CorruptPages,       // a valid header and schema page, every later page overwritten
    CorruptSchemaPage,  // a valid 100-byte header, the rest of the first page overwritten
    HeaderOnly,         // the first 100 bytes of a database and nothing else
};

inline const char* damage_name(Damage d) {
    switch (d) {
        case Damage::RandomBytes: return "random bytes";
        case Damage::Truncated: return "truncated";
        case Damage::CorruptPages: return "corrupt pages";
        case Damage::CorruptSchemaPage: return "corrupt schema page";
        case Damage::HeaderOnly: return "header only";
    }
    return "?";
}

inline constexpr Damage all_damages[] = {Damage::RandomBytes, Damage::Truncated, Damage::CorruptPages,
                                         Damage::CorruptSchemaPage, Damage::HeaderOnly};

// The bytes of a real database holding 41 projects with a folder each, a last project and a
// media signature; made once per test process.
inline const std::string& stored_database_bytes() {
    static const std::string bytes = [] {
        TempDir dir;
        const auto path = dir / "vesk.db";
        {
            auto store = MemoryStore::open_at(path);
            if (!store) return std::string();
            ProjectSettings settings = ProjectSettings::defaults();
            settings.prefix = "stored";
            for (int i = 0; i < 40; ++i) {
                (void)store->save("Show " + std::to_string(i), settings);
                (void)store->record_folder("Show " + std::to_string(i), "/media/card" + std::to_string(i));
            }
            (void)store->save("_default", settings);
            (void)store->set_last_project("Show 3");
            (void)store->set_media_signature("_default", "HiRes|A,B");
        }
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// Writes a damaged database at `path` (replacing whatever is there).
inline void write_damaged_database(const std::filesystem::path& path, Damage damage) {
    std::string bytes = stored_database_bytes();
    std::mt19937 engine(static_cast<unsigned>(damage) * 7919u + 1u);
    auto scramble = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < bytes.size(); ++i) bytes[i] = static_cast<char>(engine());
    };
    const std::size_t page = bytes.size() >= 18 ? ((static_cast<unsigned char>(bytes[16]) << 8) |
                                                   static_cast<unsigned char>(bytes[17]))
                                                : 4096;
    switch (damage) {
        case Damage::RandomBytes: scramble(0, bytes.size()); break;
        case Damage::Truncated: bytes.resize(bytes.size() / 2 + 100); break;
        case Damage::CorruptPages: scramble(page, bytes.size()); break;
        case Damage::CorruptSchemaPage: scramble(100, page); break;
        case Damage::HeaderOnly: bytes.resize(100); break;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vesk::test
