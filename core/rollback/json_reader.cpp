/*
 * Turns JSON text, from memory or from a file descriptor, into a JsonValue tree by way of
 * nlohmann's SAX parser. The iterators feed the lexer one byte at a time and move a shared Cursor,
 * which TreeBuilder consults during each event to learn where a key or value ended. TreeBuilder
 * keeps the unfinished containers on a stack; a finished value joins its parent, becomes the root,
 * or goes to the hook if it is an element of the detached array. A handler returning false stops
 * the parse, and the two read functions turn the stored error into their Result. The root may be
 * taken only after a successful parse.
 */
#include "core/rollback/json_reader.h"

#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace vesk {

namespace {

// How far the lexer has read: offset, line and the start of the line, moved forward one byte at a
// time by the iterators below, so the handler can tell where each event happened. The lexer reads
// byte by byte and never ahead of a key, string, brace or bracket (only a number costs it one
// byte of look-ahead).
struct Cursor {
    std::size_t offset = 0, line = 1, line_start = 0;
    void advance(char c) {
        if (c == '\n') {
            ++line;
            line_start = offset + 1;
        }
        ++offset;
    }
    JsonPosition here() const { return {line, offset - line_start}; }
};


// Walks a text in memory for the lexer.
class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator(const char* at, Cursor* cursor) : at_(at), cursor_(cursor) {}
    reference operator*() const { return *at_; }
    TrackingIterator& operator++() {
        // The cursor needs the byte being left behind, so it moves before at_ does.
        cursor_->advance(*at_);
        ++at_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    // Only the text pointers count: the end iterator shares the cursor but is never advanced.
    bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    Cursor* cursor_;
};

// A file read in chunks for the lexer: memory stays at one chunk whatever the file's size.
class ChunkedFile {
public:
    // One buffer of 1 MiB (1 << 20 bytes), reused for each chunk. Reading starts at the
    // descriptor's current position, and the descriptor is not closed here.
    explicit ChunkedFile(int fd) : fd_(fd), buffer_(std::size_t{1} << 20) {}
    // False at the end of the file or on a read error (then error() is set).
    bool has_byte() {
        if (at_ < size_) return true;
        if (done_) return false;
        for (;;) {
            ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            // A signal interrupted the read before it delivered anything, so it is simply tried
            // again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error_ = errno;
            if (n <= 0) {
                // Both the end and an error are final: later calls return false without reading
                // again, and error_ keeps the errno of the failure.
                done_ = true;
                return false;
            }
            at_ = 0;
            size_ = static_cast<std::size_t>(n);
            return true;
        }
    }
    // Valid only after has_byte() returned true. The reference points into the buffer, whose
    // content the next refill overwrites.
    const char& byte() const { return buffer_[at_]; }
    void next() {
        cursor.advance(buffer_[at_]);
        ++at_;
    }
    int error() const { return error_; }
    Cursor cursor;

private:
    int fd_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, size_ = 0;
    bool done_ = false;
    int error_ = 0;
};

// Single-pass iterator over a ChunkedFile. Copies share the file's one position, so advancing one
// advances them all.
class FileIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    explicit FileIterator(ChunkedFile* file = nullptr) : file_(file) {}
    reference operator*() const { return file_->byte(); }
    FileIterator& operator++() {
        file_->next();
        return *this;
    }
    FileIterator operator++(int) {
        FileIterator before = *this;
        ++*this;
        return before;
    }
    // Tells only whether both sides are at the end, which is what a loop against the
    // default-constructed end iterator asks. The comparison may itself read the next chunk, so it
    // has to come before each dereference.
    bool operator==(const FileIterator& other) const { return at_end() == other.at_end(); }

private:
    bool at_end() const { return !file_ || !file_->has_byte(); }
    ChunkedFile* file_;
};

class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    TreeBuilder(const Cursor* cursor, std::string_view detach_key = {}, const JsonElementHook* hook = nullptr)
        : cursor_(cursor), detach_key_(detach_key), hook_(hook) {}

    bool null() override { return scalar(JsonValue::Kind::Null, "null"); }
    bool boolean(bool v) override { return scalar(JsonValue::Kind::Boolean, v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override {
        return scalar(JsonValue::Kind::Integer, std::to_string(v));
    }
    bool number_unsigned(number_unsigned_t v) override {
        return scalar(JsonValue::Kind::Integer, std::to_string(v));
    }
    // Keeps the literal instead of the converted double, so 1.50 stays "1.50". An integer too
    // large for 64 bits also arrives here, as nlohmann falls back to floating point for it.
    bool number_float(number_float_t, const string_t& s) override {
        return scalar(JsonValue::Kind::Float, s);
    }
    bool string(string_t& s) override { return scalar(JsonValue::Kind::String, std::move(s)); }
    bool binary(binary_t&) override { return scalar(JsonValue::Kind::Null, "binary"); }

    bool start_object(std::size_t) override {
        if (too_deep()) return false;
        // Asked before the push, while the enclosing array is still on top. In {"e":[{"a":1}]}
        // with detach key e, the offset is 7 after the inner brace, so the element begins at 6;
        // its closing brace leaves the offset at 13, the end handed to the hook.
        if (detached()) element_begin_ = cursor_->offset - 1;  // just after its brace
        open_.push_back({JsonValue{.kind = JsonValue::Kind::Object}, {}, {}});
        return true;
    }
    bool key(string_t& k) override {
        // With one container open, a key can only belong to a top-level object. The comparison
        // must come before k is moved from.
        if (hook_ && open_.size() == 1 && k == detach_key_) ++detach_keys_;
        open_.back().key = std::move(k);
        open_.back().key_end = here();
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        if (too_deep()) return false;
        if (detached()) element_begin_ = cursor_->offset - 1;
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
    std::optional<Error> hook_error() { return std::move(hook_error_); }
    JsonValue take_root() { return std::move(*root_); }

private:
    struct Open {
        JsonValue value;
        std::string key;
        JsonPosition key_end;
    };

    JsonPosition here() { return cursor_->here(); }

    // The tree is freed recursively, one stack frame per level, so a hostile file of a few
    // megabytes of brackets would overflow the stack; no document of ours nests beyond five.
    static constexpr std::size_t max_depth = 256;
    bool too_deep() {
        // Checked before a container is pushed: 256 open levels are accepted and the 257th is
        // refused.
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
        JsonValue v = std::move(open_.back().value);
        // Popped before add(), which takes the top of the stack as the parent. Left in place, the
        // container would be added to itself, and a detached element would be seen at depth 3
        // instead of 2.
        open_.pop_back();
        v.end = here();
        return add(std::move(v));
    }

    // An element of the array under the first top-level key `detach_key_`: the hook's.
    bool detached() const {
        // Depth 2 means just the root object and the array are open, so values nested inside an
        // element stay part of that element. A second detach_key_ raises the count to 2, and its
        // array is then built into the tree.
        return hook_ && detach_keys_ == 1 && open_.size() == 2 && open_[0].value.kind == JsonValue::Kind::Object &&
               open_[0].key == detach_key_ && open_[1].value.kind == JsonValue::Kind::Array;
    }

    bool add(JsonValue v) {
        if (detached()) {
            auto taken = (*hook_)(std::move(v), element_begin_, cursor_->offset);
            // The element is not stored, so the array itself ends up in the tree with no elements.
            if (taken) return true;
            hook_error_ = std::move(taken).error();
            return false;
        }
        if (open_.empty()) {
            root_ = std::make_unique<JsonValue>(std::move(v));
        } else if (Open& parent = open_.back(); parent.value.kind == JsonValue::Kind::Array) {
            parent.value.elements.push_back(std::move(v));
        } else {
            // The key was left in the parent by key() and is moved out here; the next member's
            // key() call fills it again.
            parent.value.members.push_back({std::move(parent.key), parent.key_end, std::move(v)});
        }
        return true;
    }

    const Cursor* cursor_;
    std::string detach_key_;
    const JsonElementHook* hook_;
    std::size_t detach_keys_ = 0;
    std::size_t element_begin_ = 0;
    std::optional<Error> hook_error_;
    // The containers not yet closed, outermost first; its size is the nesting depth.
    std::vector<Open> open_;
    std::unique_ptr<JsonValue> root_;
    std::optional<std::string> error_;
};

}  // namespace

Result<JsonValue> read_json(std::string_view text) {
    Cursor cursor;
    TreeBuilder builder(&cursor);
    TrackingIterator first(text.data(), &cursor), last(text.data() + text.size(), &cursor);
    bool ok = nlohmann::json::sax_parse(first, last, &builder);
    if (!ok || builder.error()) return fail(Error::json(builder.error().value_or("parse error")));
    return builder.take_root();
}

Result<JsonValue> read_json_file(int fd, std::string_view detach_key, const JsonElementHook& hook) {
    ChunkedFile file(fd);
    TreeBuilder builder(&file.cursor, detach_key, &hook);
    bool ok = nlohmann::json::sax_parse(FileIterator(&file), FileIterator(), &builder);
    // Comes first because a hook error also makes the parse fail but leaves builder.error() empty,
    // so it would otherwise be reported as a bare "parse error".
    if (auto error = builder.hook_error()) return fail(std::move(*error));
    // To the parser a failed read looks like the end of the file, so it may have reported a syntax
    // error for a document cut short. The I/O error is the real cause and takes precedence.
    if (file.error() != 0) return fail(Error::io(file.error()));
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
    return "value";
}

}  // namespace vesk
