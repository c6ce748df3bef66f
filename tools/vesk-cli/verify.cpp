// vesk-cli verify FOLDER: checks a folder against its ASC MHL history. Every file the history
// lists is read back from the drive (bypassing the page cache) and compared with the newest good
// hash of each format Vesk can compute; files the history does not list are reported too.
#include "core/offload/folder_verification.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/option_arguments.h"

namespace vesk::cli {

namespace {

// Takes the arguments in any order, runs the verification to its end and only then prints a single
// JSON document, so standard output carries either the full result or an error, never a partial
// list. Usage errors return before the drive is touched.
int run_verify(const std::vector<std::string>& args) {
    std::optional<std::string> folder;
    offload::VerifyOptions options;
    for (const std::string& arg : args) {
        const OptionArgument option = split_option(arg);
        if (option.name == "--no-direct") {
            if (auto refused = refuse_attached_value(option)) return usage_error("verify", *refused);
            options.read_back.direct = false;
        } else if (arg.starts_with("-") || folder) {
            // Reached by a second folder as well as by an unknown option. A folder whose name
            // begins with a dash has to be given as a path such as ./-name.
            return usage_error("verify", "unexpected argument " + arg);
        } else {
            folder = arg;
        }
    }
    if (!folder) return usage_error("verify", "missing FOLDER");

    ProgressBar bar("verifying");
    // The callback holds a reference to bar, so bar must outlive the verification that calls it.
    options.on_progress = [&](std::uint64_t done, std::uint64_t total) { bar.update(done, total); };
    auto verification = offload::verify_folder(*folder, options);
    bar.finish();
    Json out = json_document();
    put_path(out, "folder", *folder);
    if (!verification) {
        out["error"] = verification.error().display();
        print_json_line(out);
        return exit_failure;
    }
    // Indexed by the numeric value of the file's read_back; the output below names the slots
    // direct, evicted and cache, so the enumerators must keep that order and stay below 3.
    std::size_t read_back[3] = {0, 0, 0};
    Json mismatches = Json::array();
    Json from_cache = Json::array();
    for (const auto& file : verification->files) {
        // Counted before the check is looked at, so files that differ are included: ten matched
        // files and one changed, all read directly, give direct 11. A file without a read_back
        // value is in no slot.
        if (file.read_back) ++read_back[static_cast<int>(*file.read_back)];
        if (file.check == offload::FileCheck::matched) {
            // The hash agreed, but with bytes that came from memory, which says nothing about what
            // the drive holds; such paths are listed apart from the mismatches.
            if (file.read_back && !offload::read_from_media(*file.read_back)) from_cache.push_back(path_text(file.path));
            continue;
        }
        // Every result other than matched lands here, not just changed content, so the status is
        // needed to tell the cases apart.
        Json entry;
        put_path(entry, "path", file.path);
        entry["status"] = offload::file_check_name(file.check);
        entry["detail"] = file.detail;
        mismatches.push_back(std::move(entry));
    }
    out["generations"] = verification->generations;
    out["matched"] = verification->count(offload::FileCheck::matched);
    out["read_back"] = {{"direct", read_back[0]}, {"evicted", read_back[1]}, {"cache", read_back[2]}};
    out["matched_from_cache"] = std::move(from_cache);
    out["mismatches"] = std::move(mismatches);
    out["problems"] = verification->problems;
    print_json_line(out);
    // Decided by the verification as a whole, not by an empty mismatches list, because a problem
    // in the history itself must also give status 1.
    return verification->all_match() ? exit_success : exit_failure;
}

const Registration registration{
    "verify", "[--no-direct] FOLDER", run_verify,
    "Checks FOLDER against its ASC MHL history (FOLDER/ascmhl): reads every file the history\n"
    "lists back from the drive, bypassing the page cache (O_DIRECT, or dropping the file's cached\n"
    "pages where the file system refuses it; --no-direct always takes the second way), and\n"
    "compares it with the newest good hash of each format recorded (c4, md5, sha1, xxh128, xxh3,\n"
    "xxh64). Prints {\"format\", \"folder\", \"generations\", \"matched\", \"read_back\": {\"direct\",\n"
    "\"evicted\", \"cache\"}, \"matched_from_cache\": [paths read only from memory],\n"
    "\"mismatches\": [{\"path\", \"status\", \"detail\"}], \"problems\": [texts]}; status is changed,\n"
    "missing, unrecorded (in the folder, in no generation) or not_checked.\n"
    "\n"
    "Exit status 0 when every listed file matched and the history is sound; 1 when any file is\n"
    "missing, changed, unrecorded or could not be checked, when the history has problems (a\n"
    "manifest changed or missing), or ({\"format\", \"folder\", \"error\"}) when FOLDER has no\n"
    "history or it cannot be read."};

}  // namespace

}  // namespace vesk::cli
