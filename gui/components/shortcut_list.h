#pragma once
// The keys the window answers, grouped as the keyboard-shortcuts window lists them. The page's
// bridge implements them; this list is what the user is told, so each entry names a key that
// does what it says everywhere it applies.
#include <span>
#include <string_view>

namespace vesk::components {

struct Shortcut {
    std::string_view keys;  // "Ctrl+?"
    std::string_view what;  // "Show the keyboard shortcuts"
};

struct ShortcutGroup {
    std::string_view title;
    std::span<const Shortcut> shortcuts;
};

std::span<const ShortcutGroup> shortcut_groups();

// The key combination that opens the keyboard-shortcuts window, as the bridge matches it.
inline constexpr std::string_view kShortcutsKeys = "Ctrl+?";

}  // namespace vesk::components
