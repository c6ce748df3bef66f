#pragma once
// The SMPTE Elements, Groups, Types and Labels registers, compiled into the binary as XML text,
// and the dictionary table made of them.
#include <string_view>

namespace vesk::regxml {

enum class Register { Elements, Groups, Types, Labels };

std::string_view embedded_register(Register which);

// The dictionary table built from the four registers when the program was built
// (dictionary_table.h).
std::string_view embedded_register_table();

}  // namespace vesk::regxml
