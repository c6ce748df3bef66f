#pragma once
// Text rules shared by every generated file name: the date layout and the sanitising that keeps
// a name a single, portable path component.
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// Replaces, in this order, every "YYYY" by year and every "YY" by its last two characters (both
// only when a year is given), then every "MM" by month and every "DD" by day.
//   apply_date_format("YYMMDD", "2024", "03", "14") == "240314"
std::string apply_date_format(std::string_view format, std::optional<std::string_view> year,
                              std::string_view month, std::string_view day);

// ':' '/' '\' -> '-';  '*' '?' '<' '>' '|' and the control characters U+0000-U+001F and U+007F
// -> '_';  '"' -> '\''. Nothing else changes. NUL would cut the name short in the system call,
// so the file would land under another name than the plan shows; a newline or tab in a file
// name breaks every line-based tool and shell loop that later handles the media.
// The name is first put in Unicode NFC: two package names that look the same (a composed "é"
// and "e" followed by a combining accent) give the same name, not two files that look alike.
std::string sanitize_filename(std::string_view name);
// The same on the text from `from` on.
void sanitize_filename_in_place(std::string& name, std::size_t from = 0);

// Replaces every occurrence of `from` in text, left to right, without re-scanning what was
// inserted. Returns whether anything was replaced.
bool replace_all(std::string& text, std::string_view from, std::string_view to);

}  // namespace vesk
