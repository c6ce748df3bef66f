#pragma once
// XML 1.0 text content from arbitrary (valid UTF-8) text.
#include <string>
#include <string_view>

namespace vesk::regxml {

// Whether the text holds characters XML 1.0 does not allow (C0 controls other than tab, line
// feed and carriage return; U+FFFE, U+FFFF). Such text is written in the escaped form.
bool needs_escape(std::string_view text);

// Appends `text` as element content: markup characters as entity references and, when
// `escaped`, every disallowed character and every '$' as "$#xH;" (the element then carries
// the escape attribute, so a reader knows to undo it).
void append_xml_text(std::string& out, std::string_view text, bool escaped);

// The text an escaped element's value stands for: every "$#xH;" (hexadecimal digits, any case)
// becomes the character U+H; anything else, a malformed escape included, stays as it is.
//   unescape_xml_text("A001$#x1B;C003$#x24;") == "A001\x1bC003$"
std::string unescape_xml_text(std::string_view text);

}  // namespace vesk::regxml
