// What a script or a shell relies on beyond the JSON: every option that takes a value reads it
// as "--option value" and as "--option=value" alike, the shell completions offer exactly the
// options the commands take, and a document that could not be written whole never exits 0.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "tests/cli/cli_output.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using test::cli_path;
using test::fixtures_dir;
using test::run_command;

// Callers pass only the subcommand and what follows it; the vector is taken by value because the
// program's path is inserted at its front.
test::CommandResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), cli_path().string());
    return run_command(args);
}

// For lines that need redirections or bash's own syntax. Bash is named outright because the
// completion script below uses arrays, here-strings and [[ ]], which a plain sh need not have.
test::CommandResult shell(const std::string& line) { return run_command({"/bin/bash", "-c", line}); }

// The text must hold no single quote itself: one would end the quoting early. Everything else,
// spaces and dollar signs included, reaches the command unchanged.
std::string single_quoted(const std::string& text) { return "'" + text + "'"; }

fs::path completion_dir() { return fs::path(VESK_COMPLETION_DIR); }

TEST(CliOptions, EveryValuedOptionTakesBothForms) {
    test::TempDir dir;
    const std::string card = (fixtures_dir() / "card").string(), dest = (dir / "dest").string();
    const std::string list = (dir / "list").string();
    test::write_file(list, test::card_file("_V01.").string() + "\n");
    // Each pair: the same request with separate and with attached values.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs = {
        {{"plan", "--mode", "variables", "--pattern", "{uuid}_{track}", "--prefix", "P_", card},
         {"plan", "--mode=variables", "--pattern={uuid}_{track}", "--prefix=P_", card}},
        {{"plan", "--slash-mode", "left", "--slash-separator", "+", "--dest", dest, card},
         {"plan", "--slash-mode=left", "--slash-separator=+", "--dest=" + dest, card}},
        {{"plan", "--audio-labels", R"({"A001":{"1":"BOOM"}})", "--audio-camera-keys", R"({"A001":"A001"})", card},
         {"plan", "--audio-labels={\"A001\":{\"1\":\"BOOM\"}}", "--audio-camera-keys={\"A001\":\"A001\"}", card}},
        {{"inspect", "--files-from", list}, {"inspect", "--files-from=" + list}},
    };
    for (const auto& [separate, attached] : pairs) {
        const auto a = cli(separate), b = cli(attached);
        // Equal results alone would also hold if both forms were rejected alike, so the separate
        // form must first succeed by itself.
        EXPECT_EQ(a.exit_status, 0) << separate.front() << ": " << a.err;
        EXPECT_EQ(b.exit_status, a.exit_status) << attached[1] << ": " << b.err;
        EXPECT_EQ(b.out, a.out) << attached[1];
    }

    // The forms the zsh completion inserts, on commands that act.
    fs::copy(fixtures_dir() / "card", dir / "card");
    fs::create_directory(dest);
    const auto copied = cli({"rename", "--dest=" + dest, "--operation=copy", (dir / "card").string()});
    // The undo that follows reads the journal this run leaves, so the test stops here if the copy
    // failed. With --dest that journal lies in the destination folder, not in the card.
    ASSERT_EQ(copied.exit_status, 0) << copied.out << copied.err;
    EXPECT_EQ(ordered_json::parse(copied.out)["operation"], "copy");
    const auto undone = cli({"undo", "--file=" + (dir / "dest" / "rollback.vesk").string()});
    EXPECT_EQ(undone.exit_status, 0) << undone.out << undone.err;
    // The copy left the card's own files in place, so the same folder can now be renamed in place,
    // with a journal of its own for --to to refer to.
    ASSERT_EQ(cli({"rename", (dir / "card").string()}).exit_status, 0);
    const auto back = cli({"undo", (dir / "card").string(), "--to=0"});
    EXPECT_EQ(back.exit_status, 0) << back.out << back.err;
    EXPECT_EQ(test::json_lines(back.out).at(0)["outcomes"].size(), 3u);
}

// Every "--option" a text names.
std::set<std::string> options_in(const std::string& text) {
    // A lower-case letter must follow the dashes, so a bare "--" is passed over, and the match
    // stops at "=": "--files-from=LIST" yields "--files-from". Short options such as -0 are not
    // collected.
    static const std::regex option("--[a-z][a-z0-9-]*");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

TEST(CliOptions, CompletionsOfferWhatTheCommandsTake) {
    std::string help = cli({"--help"}).out;
    for (const char* command : {"inspect", "regxml", "analyze", "plan", "rename", "history", "undo"})
        help += cli({command, "--help"}).out;
    const std::set<std::string> taken = options_in(help);
    // Two empty sets would compare equal, so this makes sure that the help texts were really
    // gathered before they serve as the measure.
    ASSERT_TRUE(taken.contains("--operation") && taken.contains("--files-from"));
    // Equality fails in both directions: for an option the completion lacks and for one that no
    // help text names. The whole script is scanned, so an option named in one of its comments
    // counts as well.
    for (const char* file : {"vesk-cli.bash", "_vesk-cli"})
        EXPECT_EQ(options_in(test::read_file(completion_dir() / file)), taken) << file;
}

// The bash completion as bash runs it, where bash-completion is installed.
TEST(CliOptions, BashCompletesCommandsAfterHelpAndValuesAfterEquals) {
    const fs::path library = "/usr/share/bash-completion/bash_completion";
    if (!fs::exists(library)) GTEST_SKIP() << "bash-completion is not installed";
    // Sets up by hand what readline would and calls the completion function in the same shell.
    // "vesk-cli plan --slash-mode=l" becomes the words vesk-cli, plan, --slash-mode, = and l, with
    // COMP_CWORD 4. read drops a trailing blank, so a line ending in a space gets an empty last
    // word added: the one the cursor is on.
    const auto complete = [&](const std::string& line) {
        // COMP_WORDS as readline splits them: "=" is a word of its own.
        const std::string script = "source " + library.string() + "; source " +
                                   single_quoted((completion_dir() / "vesk-cli.bash").string()) + "; COMP_LINE=" + single_quoted(line) +
                                   "; COMP_POINT=${#COMP_LINE}; COMP_WORDBREAKS=$' \\t\\n\"\\'><=;|&(:';"
                                   " read -ra COMP_WORDS <<<\"${COMP_LINE//=/ = }\"; [[ $COMP_LINE == *' ' ]] &&"
                                   " COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vesk_cli;"
                                   " printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '";
        return shell(script);
    };
    // The candidates are sorted and each is followed by a space, hence the trailing space in each
    // expected text. After "=" the bare value is offered, "left" and not "--slash-mode=left",
    // because only the word under the cursor is replaced.
    const struct {
        std::string line, offered;
    } cases[] = {
        {"vesk-cli help ", "analyze history inspect plan regxml rename undo verify "},
        {"vesk-cli help pl", "plan "},
        {"vesk-cli rename --operation=", "copy move "},
        {"vesk-cli rename --operation ", "copy move "},
        {"vesk-cli plan --slash-mode=l", "left "},
    };
    for (const auto& c : cases) {
        const auto r = complete(c.line);
        EXPECT_EQ(r.exit_status, 0) << c.line << ": " << r.err;
        EXPECT_EQ(r.out, c.offered) << c.line;
    }
}

TEST(CliOutput, AWriteErrorFailsTheCommandAndSaysSo) {
    const std::string card = single_quoted((fixtures_dir() / "card").string());
    for (const std::string& args : {"analyze " + card, "plan " + card, "inspect " + single_quoted(test::card_file("_V01.").string()),
                                    std::string("--help"), std::string("--version"), std::string("help plan")}) {
        // Every write to /dev/full fails with ENOSPC. Output as short as that of --version can
        // stay buffered until the end, so the failure may show only when the buffer is flushed.
        const auto r = shell(single_quoted(cli_path().string()) + " " + args + " >/dev/full");
        EXPECT_EQ(r.exit_status, 1) << args;
        EXPECT_EQ(r.err, "vesk-cli: write error: No space left on device\n") << args;
    }
}

// A reader that went away ends the command by SIGPIPE, silently, as it ends any filter.
TEST(CliOutput, ABrokenPipeEndsTheCommandSilently) {
    // The read end is closed before the command starts, so its first write is certain to meet a
    // broken pipe; piping into a reader that exits early would be a race. Python ignores SIGPIPE
    // itself, but subprocess restores the default action in the child and reports death by a
    // signal as its negative number.
    const std::string script =
        "import os, subprocess, sys\n"
        "r, w = os.pipe()\n"
        "os.close(r)\n"
        "p = subprocess.run(sys.argv[1:], stdout=w, stderr=subprocess.PIPE)\n"
        "print(p.returncode)\n"
        "sys.stdout.write(p.stderr.decode())\n";
    const auto r = run_command({"python3", "-c", script, cli_path().string(), "analyze", (fixtures_dir() / "card").string()});
    // This is the status of the Python wrapper; the command's own is the number it prints.
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "-13\n");  // killed by SIGPIPE (a shell reports 141), nothing on stderr
}

}  // namespace
}  // namespace vesk
