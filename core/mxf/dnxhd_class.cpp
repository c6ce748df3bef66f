#include "core/mxf/dnxhd_class.h"

#include <array>
#include <cmath>

namespace vesk {

namespace {

// The frame rates classes are named at, 1000/1001 rates with their whole-number neighbours:
// 23.976 and 24, 25, 29.97 and 30, 50, 59.94 and 60.
enum RateColumn { Rate24, Rate25, Rate30, Rate50, Rate60, RateColumns };

std::optional<RateColumn> rate_column(double edit_rate) {
    struct Nominal {
        double rate;
        RateColumn column;
    };
    static constexpr std::array<Nominal, 8> rates{{{24000.0 / 1001, Rate24}, {24, Rate24}, {25, Rate25},
                                                   {30000.0 / 1001, Rate30}, {30, Rate30}, {50, Rate50},
                                                   {60000.0 / 1001, Rate60}, {60, Rate60}}};
    for (const auto& [rate, column] : rates)
        if (std::abs(edit_rate - rate) < 0.005) return column;
    return std::nullopt;
}

// The names of one compression id's class at each rate column; 0 where the id has no class.
struct IdClasses {
    int id;
    std::array<int, RateColumns> classes;
    bool ten_bit;
};

// 1080p (1235, 1237, 1238, 1253), 1080i (1241-1243) and 1440×1080i (1244), 720p (1250-1252):
// the rounded bit rate of the id's fixed frame size at each rate, as editing systems list it.
constexpr std::array<IdClasses, 11> named_ids{{
    {1235, {175, 185, 220, 365, 440}, true},
    {1237, {115, 120, 145, 240, 290}, false},
    {1238, {175, 185, 220, 365, 440}, false},
    {1241, {0, 185, 220, 0, 0}, true},
    {1242, {0, 120, 145, 0, 0}, false},
    {1243, {0, 185, 220, 0, 0}, false},
    {1244, {0, 120, 145, 0, 0}, false},
    {1250, {90, 90, 110, 185, 220}, true},
    {1251, {90, 90, 110, 185, 220}, false},
    {1252, {60, 60, 75, 120, 145}, false},
    {1253, {36, 36, 45, 75, 90}, false},
}};

}  // namespace

std::optional<int> vc3_compression_id(std::string_view last_group) {
    if (last_group.size() < 4 || !last_group.starts_with("71")) return std::nullopt;
    int code = 0;
    for (const char c : last_group.substr(2, 2)) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        code = code * 16 + digit;
    }
    if (code == 0) return std::nullopt;  // the family's node label, no id
    return 1234 + code;
}

std::optional<std::string> dnxhd_class_name(int compression_id, double edit_rate) {
    const auto column = rate_column(edit_rate);
    if (!column) return std::nullopt;
    for (const auto& entry : named_ids) {
        if (entry.id != compression_id) continue;
        const int klass = entry.classes[*column];
        if (klass == 0) return std::nullopt;
        return "DNxHD " + std::to_string(klass) + (entry.ten_bit ? "x" : "");
    }
    return std::nullopt;
}

}  // namespace vesk
