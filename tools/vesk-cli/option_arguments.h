#pragma once
// How every vesk-cli command reads an option that takes a value: "--name value" and
// "--name=value" alike, so that what a shell completion inserts is always understood.
//
//   const auto [name, attached] = split_option(args[i]);
//   if (name == "--to") {
//       auto value = option_value(args, i);      // the attached text, or args[++i]
//       if (!value) return usage_error("undo", value.error());   // "--to: missing value"
//   }
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::cli {

struct OptionArgument {
    std::string name;                     // "--to" of "--to=3"
    std::optional<std::string> attached;  // "3" of "--to=3"; none without "="
};

// A long option ("--…") is cut at its first "="; any other argument is its own name.
OptionArgument split_option(const std::string& arg);

// The value of the option at args[i]: the text after its "=", or else the next argument, which
// i then moves to. Fails with "NAME: missing value" when there is neither.
std::expected<std::string, std::string> option_value(const std::vector<std::string>& args, std::size_t& i);

// For an option that takes no value: "NAME takes no value" when it was given one with "=".
std::optional<std::string> refuse_attached_value(const OptionArgument& option);

}  // namespace vesk::cli
