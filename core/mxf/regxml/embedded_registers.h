#pragma once
// The SMPTE Elements, Groups, Types and Labels registers, compiled into the binary as XML text.
#include <string_view>

namespace vesk::regxml {

enum class Register { Elements, Groups, Types, Labels };

std::string_view embedded_register(Register which);

}  // namespace vesk::regxml
