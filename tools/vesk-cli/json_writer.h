#pragma once
// A streaming JSON writer: appends compact JSON text to a string without building a tree, for
// outputs of thousands of records (inspect, analyze). Commas are placed automatically.
//
//   std::string out;
//   JsonWriter w(out);
//   w.begin_object();
//   w.key("path"); w.value(path_text(path));
//   w.key("size"); w.value(std::uint64_t{42});
//   w.end_object();          // out == R"({"path":"…","size":42})"
//
// Texts are escaped as JSON requires; bytes that are not UTF-8 are replaced by U+FFFD, so the
// output is always valid JSON. Doubles use the shortest text that reads back to the same value,
// integral ones with a trailing ".0", and NaN or infinities become null.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::cli {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(std::uint64_t number);
    void value(std::uint32_t number) { value(std::uint64_t{number}); }
    void value(std::uint8_t number) { value(std::uint64_t{number}); }
    void value(double number);
    void value(bool flag);
    void null();

    template <typename T>
    void value(const std::optional<T>& maybe) {
        if (maybe)
            value(*maybe);
        else
            null();
    }

    // An array of texts.
    void value(const std::vector<std::string>& texts);

private:
    void separate();
    void open(char bracket);
    void close(char bracket);
    void append_string(std::string_view text);

    std::string& out_;
    // One entry per open container: whether it already holds an element.
    std::vector<bool> has_element_;
    bool after_key_ = false;
};

}  // namespace vesk::cli
