/*
 * Parses JSON text into a JsonValue tree by driving nlohmann's event interface instead of building
 * its DOM. read_json owns one `mark` pointer that the iterator moves past each byte as it is
 * consumed; on each event the builder turns that mark into a line and column through its counter.
 * Containers under construction wait on a stack until their closing event hands them to their
 * parent, or makes them the root. A false return from a handler stops the parse, and the message
 * it left becomes the Json error.
 */
#include "core/rollback/json_reader.h"

#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace vesk {

namespace {

// Walks the text for nlohmann's lexer and leaves behind how far it has read, so the handler
// below can tell where each event happened. The lexer reads byte by byte and never ahead of a
// key, string, brace or bracket (only a number costs it one byte of look-ahead).
class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // The parser takes iterators by value, so progress is written through a shared pointer:
    // whichever copy advances, the caller's mark moves with it.
    TrackingIterator(const char* at, const char** mark) : at_(at), mark_(mark) {}
    reference operator*() const { return *at_; }
    TrackingIterator& operator++() {
        ++at_;
        *mark_ = at_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    const char** mark_;
};

// Line and column of the last byte read, computed incrementally as the mark moves forward.
class PositionCounter {
public:
    explicit PositionCounter(std::string_view text) : text_(text) {}
    JsonPosition at(const char* mark) {
        auto offset = static_cast<std::size_t>(mark - text_.data());
        for (; counted_ < offset; ++counted_) {
            if (text_[counted_] == '\n') {
                ++line_;
                line_start_ = counted_ + 1;
            }
        }
        return {line_, offset - line_start_};
    }

private:
    std::string_view text_;
    std::size_t counted_ = 0, line_ = 1, line_start_ = 0;
};

// Assembles the tree from parse events. For `{"a":[1]}` the object is pushed, "a" is stored in its
// stack slot, the array is pushed and receives 1; closing the array pops it and files it under
// "a", and closing the object makes it the root.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    TreeBuilder(std::string_view text, const char** mark) : counter_(text), mark_(mark) {}

    bool null() override { return scalar(JsonValue::Kind::Null, "null"); }
    bool boolean(bool v) override { return scalar(JsonValue::Kind::Boolean, v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override {
        return scalar(JsonValue::Kind::Integer, std::to_string(v));
    }
    bool number_unsigned(number_unsigned_t v) override {
        return scalar(JsonValue::Kind::Integer, std::to_string(v));
    }
    // The source token is kept rather than the converted double, so no digits are lost. Integers
    // that do not fit 64 bits arrive here too, as the library falls back to floating point for
    // them, and so get Kind::Float.
    bool number_float(number_float_t, const string_t& s) override {
        return scalar(JsonValue::Kind::Float, s);
    }
    bool string(string_t& s) override { return scalar(JsonValue::Kind::String, std::move(s)); }
    bool binary(binary_t&) override { return scalar(JsonValue::Kind::Null, "binary"); }

    bool start_object(std::size_t) override {
        if (too_deep()) return false;
        open_.push_back({JsonValue{.kind = JsonValue::Kind::Object}, {}, {}});
        return true;
    }
    // The key waits in the open object's slot until its value is complete, which may be many
    // nested events later; its position has to be taken now, before the mark moves on.
    bool key(string_t& k) override {
        open_.back().key = std::move(k);
        open_.back().key_end = here();
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        if (too_deep()) return false;
        open_.push_back({JsonValue{.kind = JsonValue::Kind::Array}, {}, {}});
        return true;
    }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        std::string message = ex.what();
        // Drop nlohmann's "[json.exception.parse_error.101] " tag: the kind prefix says enough.
        if (auto tag_end = message.find("] "); message.starts_with("[json.exception.") &&
                                               tag_end != std::string::npos)
            message.erase(0, tag_end + 2);
        error_ = std::move(message);
        return false;
    }

    std::optional<std::string> error() const { return error_; }
    // Valid only after a successful parse, since the root is set when the outermost value
    // completes; it moves the tree out, so call it once.
    JsonValue take_root() { return std::move(*root_); }

private:
    struct Open {
        JsonValue value;
        std::string key;
        JsonPosition key_end;
    };

    JsonPosition here() { return counter_.at(*mark_); }

    // The tree is freed recursively, one stack frame per level, so a hostile file of a few
    // megabytes of brackets would overflow the stack; no document of ours nests beyond five.
    static constexpr std::size_t max_depth = 256;
    // Checked before the push, so 256 containers may be open at once and opening the 257th ends
    // the parse with this message.
    bool too_deep() {
        if (open_.size() < max_depth) return false;
        error_ = "nesting deeper than " + std::to_string(max_depth) + " levels" + position_suffix(here());
        return true;
    }

    bool scalar(JsonValue::Kind kind, std::string text) {
        JsonValue v{.kind = kind, .text = std::move(text)};
        v.end = here();
        return add(std::move(v));
    }

    bool close() {
        // The finished container must leave the stack before add() runs, because add() takes the
        // top of the stack as the parent.
        JsonValue v = std::move(open_.back().value);
        open_.pop_back();
        v.end = here();
        return add(std::move(v));
    }

    bool add(JsonValue v) {
        if (open_.empty()) {
            root_ = std::make_unique<JsonValue>(std::move(v));
        } else if (Open& parent = open_.back(); parent.value.kind == JsonValue::Kind::Array) {
            parent.value.elements.push_back(std::move(v));
        } else {
            // Members are appended without looking for an equal key, which is what keeps
            // duplicates. Moving the key out is fine because the next key event assigns a new one
            // before another member is added.
            parent.value.members.push_back({std::move(parent.key), parent.key_end, std::move(v)});
        }
        return true;
    }

    PositionCounter counter_;
    const char** mark_;
    std::vector<Open> open_;
    std::unique_ptr<JsonValue> root_;
    std::optional<std::string> error_;
};

}  // namespace

Result<JsonValue> read_json(std::string_view text) {
    const char* mark = text.data();
    TreeBuilder builder(text, &mark);
    TrackingIterator first(text.data(), &mark), last(text.data() + text.size(), &mark);
    // Parsing is strict by default, so anything but whitespace after the first complete value is a
    // syntax error.
    bool ok = nlohmann::json::sax_parse(first, last, &builder);
    if (!ok || builder.error()) return fail(Error::json(builder.error().value_or("parse error")));
    return builder.take_root();
}

std::string position_suffix(const JsonPosition& position) {
    return " at line " + std::to_string(position.line) + " column " + std::to_string(position.column);
}

std::string describe(const JsonValue& value) {
    switch (value.kind) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Boolean: return "boolean `" + value.text + "`";
        case JsonValue::Kind::Integer: return "integer `" + value.text + "`";
        case JsonValue::Kind::Float: return "floating point `" + value.text + "`";
        case JsonValue::Kind::String: return "string \"" + value.text + "\"";
        case JsonValue::Kind::Array: return "sequence";
        case JsonValue::Kind::Object: return "map";
    }
    // Reached only if `kind` holds something outside the enumeration; the switch has no default,
    // so compilers can warn when a new kind is not handled.
    return "value";
}

}  // namespace vesk
