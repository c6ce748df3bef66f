/*
 * Separates an option from its value for both spellings; option_value splits args[i] itself and
 * moves the index only when it takes the following argument.
 */
#include "tools/vesk-cli/option_arguments.h"

namespace vesk::cli {

OptionArgument split_option(const std::string& arg) {
    if (!arg.starts_with("--")) return {arg, std::nullopt};
    const auto eq = arg.find('=');
    if (eq == std::string::npos) return {arg, std::nullopt};
    // Later "=" signs stay in the value: "--prefix=a=b" gives "a=b". "--prefix=" attaches an empty
    // text, which still counts as given.
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

std::expected<std::string, std::string> option_value(const std::vector<std::string>& args, std::size_t& i) {
    OptionArgument option = split_option(args[i]);
    if (option.attached) return std::move(*option.attached);
    if (i + 1 >= args.size()) return std::unexpected(option.name + ": missing value");
    return args[++i];
}

std::optional<std::string> refuse_attached_value(const OptionArgument& option) {
    if (!option.attached) return std::nullopt;
    return option.name + " takes no value";
}

}  // namespace vesk::cli
