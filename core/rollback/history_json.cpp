/*
 * Converts rollback runs to JSON text and back. Writing builds ordered_json objects, which keep
 * keys in insertion order, and prints them with one shared printer. Reading walks a parsed
 * JsonValue tree: each record type lists its known keys as Field entries, and read_object matches
 * them, stores the values through their callbacks and reports errors with a position. Whole
 * histories can be converted in memory, or run by run through write_history_runs and
 * read_history_runs, which use the same per-run code, so both ways share one layout.
 */
#include "core/rollback/history_json.h"

#include <charconv>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/rollback/json_reader.h"
#include "core/rollback/path_text.h"

namespace vesk::rollback {

namespace {

using nlohmann::ordered_json;

// ---- writing --------------------------------------------------------------------------------

Result<ordered_json> path_json(const std::filesystem::path& p) {
    // Refused before printing, so the message says that a path is at fault. Replacing the bad
    // bytes instead would record the name of a different file.
    if (!is_utf8(p.native())) return fail(Error::json("path contains invalid UTF-8 characters"));
    return ordered_json(p.native());
}

// "device:inode:size:mtime_ns", one line per entry where an object would take six.
std::string identity_text(const FileIdentity& id) {
    return std::to_string(id.device) + ':' + std::to_string(id.inode) + ':' + std::to_string(id.size) + ':' +
           std::to_string(id.mtime_ns);
}

// Accepts exactly what identity_text writes: four numbers, the first three each followed by ':'
// and the last ending the text. "1:2:3:4" is read; "1:2:3" and "1:2:3:4x" give nullopt, as does a
// number too large for its field. Only the time may be negative, since the other fields are
// unsigned.
std::optional<FileIdentity> identity_from_text(std::string_view text) {
    FileIdentity id;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    auto number = [&](auto& out, bool last) {
        auto [next, ec] = std::from_chars(at, end, out);
        // `last` picks the rule for what follows the digits: the end of the text after the fourth
        // number, a colon after the others. The end test comes before *next, so nothing past the
        // text is read.
        if (ec != std::errc{} || next == at || (last ? next != end : (next == end || *next != ':'))) return false;
        at = last ? next : next + 1;
        return true;
    };
    // && evaluates from left to right, and each call moves `at` on, so this order has to match the
    // order in identity_text.
    if (number(id.device, false) && number(id.inode, false) && number(id.size, false) && number(id.mtime_ns, true))
        return id;
    return std::nullopt;
}

Result<ordered_json> entry_json(const RollbackEntry& entry) {
    ordered_json j = ordered_json::object();
    j["original_path"] = VESK_TRY(path_json(entry.original_path));
    j["new_path"] = VESK_TRY(path_json(entry.new_path));
    j["status"] = std::string(status_name(entry.status));
    // Absent optional values are left out rather than written as null; read_entry accepts both
    // keys as missing.
    if (entry.error) j["error"] = *entry.error;
    if (const auto& id = entry.original_identity) j["original_identity"] = identity_text(*id);
    return j;
}

Result<ordered_json> run_json(const RollbackRecord& run) {
    ordered_json j = ordered_json::object();
    j["created_utc"] = run.created_utc;
    j["operation"] = run.operation;
    if (run.journal_folder) j["journal_folder"] = VESK_TRY(path_json(*run.journal_folder));
    ordered_json entries = ordered_json::array();
    for (const auto& entry : run.entries) entries.push_back(VESK_TRY(entry_json(entry)));
    j["entries"] = std::move(entries);
    return j;
}

Result<std::string> pretty(const ordered_json& j) {
    try {
        // By default dump throws on a string that is not valid UTF-8. The indent of 2 is also what
        // write_history_runs builds its nesting on.
        return j.dump(2);
    } catch (const nlohmann::json::exception& e) {
        // Texts other than paths (an error message, say) that are not UTF-8.
        return fail(Error::json(e.what()));
    }
}

// ---- reading --------------------------------------------------------------------------------

Error at(const std::string& message, const JsonPosition& position) {
    return Error::json(message + position_suffix(position));
}

Result<void> expect_kind(const JsonValue& v, JsonValue::Kind kind, const char* expected) {
    // The position is where the value ends, not where it starts.
    if (v.kind != kind) return fail(at("invalid type: " + describe(v) + ", expected " + expected, v.end));
    return {};
}

// One known field of an object: where its value goes, and whether it must be there.
struct Field {
    const char* name;
    bool required;
    // Called at most once per object, and not at all when the key is absent. The callbacks hold
    // references to the variables they fill, so a Field must not outlive them.
    std::function<Result<void>(const JsonValue&)> read;
};

// Reads an object's members in document order, as a typed reader would: a known key given a
// second time is an error at that key, a value of the wrong type an error at that value; keys
// not listed are skipped; once the object is over, a required key never seen is an error.
Result<void> read_object(const JsonValue& v, const char* expected, std::vector<Field> fields) {
    VESK_TRY_VOID(expect_kind(v, JsonValue::Kind::Object, expected));
    // Parallel to `fields`: seen[i] belongs to fields[i]. It catches repeated keys here and
    // missing ones after the loop.
    std::vector<bool> seen(fields.size(), false);
    for (const auto& member : v.members) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (member.key != fields[i].name) continue;
            if (seen[i]) return fail(at("duplicate field `" + member.key + "`", member.key_end));
            seen[i] = true;
            VESK_TRY_VOID(fields[i].read(member.value));
            break;
        }
    }
    // Missing keys are reported in the order of the field list, not of the document: an empty
    // object read as an entry complains about `original_path`.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].required && !seen[i])
            return fail(at(std::string("missing field `") + fields[i].name + "`", v.end));
    return {};
}

Field string_field(const char* name, std::string& out) {
    return {name, true, [&out](const JsonValue& v) -> Result<void> {
                VESK_TRY_VOID(expect_kind(v, JsonValue::Kind::String, "a string"));
                out = v.text;
                return {};
            }};
}

Field path_field(const char* name, std::filesystem::path& out, bool required = true) {
    return {name, required, [&out](const JsonValue& v) -> Result<void> {
                VESK_TRY_VOID(expect_kind(v, JsonValue::Kind::String, "a path string"));
                // "\u0000" would cut the path short at every system call: another file entirely.
                if (v.text.find('\0') != std::string::npos)
                    return fail(at("path contains a NUL character", v.end));
                out = v.text;
                return {};
            }};
}

Result<RollbackEntry> read_entry(const JsonValue& v) {
    RollbackEntry entry;
    VESK_TRY_VOID(read_object(
        v, "struct RollbackEntry",
        {path_field("original_path", entry.original_path),
         path_field("new_path", entry.new_path),
         {"status", true,
          [&entry](const JsonValue& s) -> Result<void> {
              VESK_TRY_VOID(expect_kind(s, JsonValue::Kind::String, "a status name"));
              auto status = status_from_name(s.text);
              if (!status)
                  return fail(at("unknown variant `" + s.text +
                                     "`, expected one of `Planned`, `Done`, `Failed`, `RolledBack`",
                                 s.end));
              entry.status = *status;
              return {};
          }},
         {"error", false, [&entry](const JsonValue& e) -> Result<void> {
              // An explicit null means the same as a missing key: the entry has no error.
              if (e.kind == JsonValue::Kind::Null) {
                  entry.error.reset();
                  return {};
              }
              VESK_TRY_VOID(expect_kind(e, JsonValue::Kind::String, "a string or null"));
              entry.error = e.text;
              return {};
          }},
         {"original_identity", false, [&entry](const JsonValue& i) -> Result<void> {
              VESK_TRY_VOID(expect_kind(i, JsonValue::Kind::String, "a file identity"));
              // Unlike "error", null is refused here, and text that does not parse fails the whole
              // read instead of leaving the entry silently without an identity.
              entry.original_identity = identity_from_text(i.text);
              if (!entry.original_identity)
                  return fail(at("invalid file identity `" + i.text + "`, expected device:inode:size:mtime_ns", i.end));
              return {};
          }}}));
    return entry;
}

Result<RollbackRecord> read_run(const JsonValue& v) {
    RollbackRecord run;
    // Optional, so that a missing key can be told from an empty string: only the missing one
    // becomes "rename" below.
    std::optional<std::string> operation;
    std::filesystem::path journal_folder;
    VESK_TRY_VOID(read_object(
        v, "struct RollbackRecord",
        {string_field("created_utc", run.created_utc),
         {"operation", false,
          [&operation](const JsonValue& o) -> Result<void> {
              VESK_TRY_VOID(expect_kind(o, JsonValue::Kind::String, "a string"));
              operation = o.text;
              return {};
          }},
         path_field("journal_folder", journal_folder, false),
         {"entries", true, [&run](const JsonValue& list) -> Result<void> {
              VESK_TRY_VOID(expect_kind(list, JsonValue::Kind::Array, "a sequence of entries"));
              // The first damaged entry fails the whole run; no shortened run is returned.
              for (const auto& element : list.elements) run.entries.push_back(VESK_TRY(read_entry(element)));
              return {};
          }}}));
    // Runs recorded before the operation was written were all renames.
    run.operation = operation.value_or("rename");
    // A missing key and an empty string both leave the folder unset.
    if (!journal_folder.empty()) run.journal_folder = std::move(journal_folder);
    return run;
}

Result<RollbackHistory> read_history(const JsonValue& v) {
    RollbackHistory history;
    VESK_TRY_VOID(read_object(
        v, "struct RollbackHistory",
        {{"runs", true, [&history](const JsonValue& list) -> Result<void> {
              VESK_TRY_VOID(expect_kind(list, JsonValue::Kind::Array, "a sequence of runs"));
              for (const auto& element : list.elements) history.runs.push_back(VESK_TRY(read_run(element)));
              return {};
          }}}));
    return history;
}

}  // namespace

Result<std::string> history_to_json(const RollbackHistory& history) {
    // Builds the tree of all runs before printing, so memory grows with the whole history;
    // write_history_runs holds one run at a time.
    ordered_json runs = ordered_json::array();
    for (const auto& run : history.runs) runs.push_back(VESK_TRY(run_json(run)));
    ordered_json j = ordered_json::object();
    j["runs"] = std::move(runs);
    return pretty(j);
}

Result<std::string> run_to_json(const RollbackRecord& run) { return pretty(VESK_TRY(run_json(run))); }

Result<void> write_history_runs(std::size_t count, const std::function<Result<RollbackRecord>(std::size_t)>& run,
                                const std::function<Result<void>(std::string_view)>& write) {
    // The pretty printer puts an empty array on one line as "[]", so this case cannot use the
    // general opening and closing pieces.
    if (count == 0) return write("{\n  \"runs\": []\n}");
    VESK_TRY_VOID(write("{\n  \"runs\": [\n"));
    for (std::size_t i = 0; i < count; ++i) {
        // The run as the pretty printer writes it at top level, each line indented two levels
        // deeper: what it writes inside the runs array (no text holds a raw line break).
        const std::string alone = VESK_TRY(run_to_json(VESK_TRY(run(i))));
        // The first line has no line break before it, so its indent is added here. A key that
        // stood at 2 spaces ends up at 6.
        std::string nested = "    ";
        // An eighth more is only an estimate of the added indentation; the string still grows if
        // that is too little.
        nested.reserve(alone.size() + alone.size() / 8);
        for (char c : alone) {
            nested += c;
            if (c == '\n') nested += "    ";
        }
        // With two runs, the first ends in a comma and a line break and the second in neither,
        // since JSON allows no trailing comma. The closing piece brings the last line break.
        if (i + 1 < count) nested += ",\n";
        // If a later run or write fails, the pieces already sent form an incomplete document, so
        // the caller must not keep that output as a history.
        VESK_TRY_VOID(write(nested));
    }
    return write("\n  ]\n}");
}

Result<RollbackHistory> history_from_json(std::string_view text) {
    return read_history(VESK_TRY(read_json(text)));
}

// For the per-run layout, where the run object itself is the top level.
Result<RollbackRecord> run_from_json(std::string_view text) { return read_run(VESK_TRY(read_json(text))); }

Result<void> read_history_runs(int fd, const RunHook& on_run) {
    const JsonElementHook hook = [&](JsonValue&& element, std::size_t begin, std::size_t end) -> Result<void> {
        // A run is fully checked before on_run sees it, and the two offsets are passed on
        // unchanged. Failures of read_run and of on_run both return through the hook.
        return on_run(VESK_TRY(read_run(element)), begin, end);
    };
    // The runs were handed on as they came; what is left checks the document around them.
    VESK_TRY(read_history(VESK_TRY(read_json_file(fd, "runs", hook))));
    return {};
}

}  // namespace vesk::rollback
