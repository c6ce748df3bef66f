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

}  // namespace vesk::regxml
