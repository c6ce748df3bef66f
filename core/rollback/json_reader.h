#pragma once
// A JSON document read into a plain tree that keeps what typed reading needs and a DOM drops:
// every object member in document order (a key given twice stays twice, so a duplicate can be
// reported instead of silently overwritten) and the line and column where each key and value
// ended, so an error can say where it is.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vesk {

struct JsonPosition {
    std::size_t line = 1;    // from 1
    std::size_t column = 0;  // from 1: the column of the last character read
};

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Boolean, Integer, Float, String, Array, Object };
    Kind kind = Kind::Null;
    // A string's content; the literal as written for numbers and booleans.
    std::string text;
    std::vector<JsonValue> elements;  // Array
    std::vector<JsonMember> members;  // Object, document order, duplicates kept
    // Where the value ended: its last character (the closing quote, brace or bracket).
    JsonPosition end;
};

struct JsonMember {
    std::string key;
    JsonPosition key_end;
    JsonValue value;
};

// Parses a whole document. A syntax error is a Json error with the parser's message, which
// names the line and column ("parse error at line 3, column 5: syntax error while …").
Result<JsonValue> read_json(std::string_view text);

// Takes an element out of a document as soon as it is read (see read_json_file); an error stops
// the reading with it.
// `begin` and `end` are the byte offsets of the element's first character and one past its last.
using JsonElementHook = std::function<Result<void>(JsonValue&&, std::size_t begin, std::size_t end)>;

// Reads a document from the file chunk by chunk, so that memory follows what is kept, not the
// file: each element of the array under the top-level object's key `detach_key` (its first
// occurrence; a duplicate is left in the tree to be reported) goes to `hook` as soon as it is
// read and is left out of the tree returned. Errors as read_json's, in document order, or the
// hook's, or an I/O error of reading.
Result<JsonValue> read_json_file(int fd, std::string_view detach_key, const JsonElementHook& hook);

// " at line L column C", appended to messages about a place in a document.
std::string position_suffix(const JsonPosition& position);

// How a value is named in "invalid type" messages: `string "x"`, `integer 5`, `array`, …
std::string describe(const JsonValue& value);

}  // namespace vesk
