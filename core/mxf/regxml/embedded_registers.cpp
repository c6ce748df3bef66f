/*
 * Hands out views of byte ranges linked into the program, each bounded by a begin and an end
 * symbol. Nothing is copied or parsed, so the views stay valid for the whole run.
 */
#include "core/mxf/regxml/embedded_registers.h"

extern "C" {
// C linkage keeps these names unmangled, so they match the linked symbols.
extern const char vesk_register_elements_begin[], vesk_register_elements_end[];
extern const char vesk_register_groups_begin[], vesk_register_groups_end[];
extern const char vesk_register_types_begin[], vesk_register_types_end[];
extern const char vesk_register_labels_begin[], vesk_register_labels_end[];
extern const char vesk_register_table_begin[], vesk_register_table_end[];
}

namespace vesk::regxml {

std::string_view embedded_register(Register which) {
    // The length is the distance between the two addresses, so the data needs no terminating NUL.
    auto span = [](const char* b, const char* e) {
        return std::string_view(b, static_cast<std::size_t>(e - b));
    };
    switch (which) {
        case Register::Elements: return span(vesk_register_elements_begin, vesk_register_elements_end);
        case Register::Groups: return span(vesk_register_groups_begin, vesk_register_groups_end);
        case Register::Types: return span(vesk_register_types_begin, vesk_register_types_end);
        case Register::Labels: return span(vesk_register_labels_begin, vesk_register_labels_end);
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::string_view embedded_register_table() {
    return std::string_view(vesk_register_table_begin,
                            static_cast<std::size_t>(vesk_register_table_end - vesk_register_table_begin));
}

}  // namespace vesk::regxml
