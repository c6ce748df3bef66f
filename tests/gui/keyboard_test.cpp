// Keyboard use of the whole page, checked on the element trees: every click reaches a control the
// keyboard can focus, symbol and icon buttons have names, fields have labels, and each dialog
// marks the buttons Enter and Escape press and is announced as a dialog with its title.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/components/analysis.h"
#include "gui/components/dialog_role.h"
#include "gui/components/header.h"
#include "gui/components/modal_layer.h"
#include "gui/components/processed.h"
#include "gui/components/sources.h"
#include "tests/support/mxf_file_maker.h"

namespace vesk {
namespace {

using ui::Node;

// Builds the page's columns and dialogs as node trees from hand-made states and walks them for
// anything a keyboard or screen-reader user could not use. The click, button and field checks each
// turn one node into a message or an empty string, and problems gathers the messages, so a tree
// passes when its list is empty. busy_window supplies the page behind, and each entry of
// dialog_cases opens one dialog over it. Two tests go through that table, one for keys, role and
// title and one for the starting focus, so a new entry is checked by both.
const std::string* attr(const Node& n, std::string_view name) { return n.attribute(name); }

// A missing attribute matches nothing, not even an empty value.
bool has_attr(const Node& n, std::string_view name, std::string_view value) {
    const std::string* v = n.attribute(name);
    return v && *v == value;
}

// Visits elements before their children and skips text nodes. The ancestors run from the root
// inwards and do not include the node itself, because it is pushed only after its own visit and
// popped once its children are done. They are pointers into the tree, so they hold only while the
// tree lives.
void walk(const Node& n, const std::function<void(const Node&, const std::vector<const Node*>&)>& visit,
          std::vector<const Node*>& ancestors) {
    if (n.is_text()) return;
    visit(n, ancestors);
    ancestors.push_back(&n);
    for (const Node& c : n.children()) walk(c, visit, ancestors);
    ancestors.pop_back();
}

void walk(const Node& n, const std::function<void(const Node&, const std::vector<const Node*>&)>& visit) {
    std::vector<const Node*> ancestors;
    walk(n, visit, ancestors);
}

// Searches below the node at any depth; the node itself is not tested.
bool any_descendant(const Node& n, const std::function<bool(const Node&)>& pred) {
    for (const Node& c : n.children()) {
        if (c.is_text()) continue;
        if (pred(c) || any_descendant(c, pred)) return true;
    }
    return false;
}

// The text a sighted user sees, without icon ligatures (hidden from assistive technology).
std::string visible_text(const Node& n) {
    if (n.is_text()) return n.text();
    // Drops the whole subtree, so a button that holds nothing but a hidden icon ends up with empty
    // text.
    if (has_attr(n, "aria-hidden", "true")) return {};
    std::string out;
    for (const Node& c : n.children()) out += visible_text(c);
    return out;
}

// Looks for an ASCII letter or digit. The UTF-8 bytes of a symbol such as a multiplication sign
// all lie outside these ranges, so a button showing just that sign has no word.
bool has_word(const std::string& text) {
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    }
    return false;
}

bool is_checkbox(const Node& n) { return n.tag() == "input" && has_attr(n, "type", "checkbox"); }

// A click-bound element the keyboard reaches: a control itself, a focusable block with a button's
// role, or a pointer shortcut for a control inside it (a button with the same action, or a check
// box whose own click or change says the same).
std::string click_problem(const Node& n) {
    const std::string* action = attr(n, "data-on-click");
    // An element without a click action has nothing to reach and passes.
    if (!action) return {};
    if (n.tag() == "button" || n.tag() == "input" || n.tag() == "select") return {};
    // The role alone is not enough: without tabindex 0 a plain block is left out of the Tab order.
    if ((has_attr(n, "role", "button") || has_attr(n, "role", "radio")) && has_attr(n, "tabindex", "0")) return {};
    const std::string* args = attr(n, "data-args");
    // The arguments must agree along with the action. A row that selects item 1 is not covered by
    // a button inside it that selects item 2, and a block without data-args is not covered by a
    // button at all.
    bool same_button = any_descendant(n, [&](const Node& c) {
        return c.tag() == "button" && has_attr(c, "data-on-click", *action) && args && has_attr(c, "data-args", *args);
    });
    if (same_button || any_descendant(n, is_checkbox)) return {};
    return "<" + n.tag() + " data-on-click=" + *action + "> cannot be reached from the keyboard";
}

std::string button_problem(const Node& n) {
    if (n.tag() != "button") return {};
    std::string text = visible_text(n);
    // A readable word already names the button, so neither a title nor an aria-label is asked for.
    if (has_word(text)) return {};
    // Only a symbol or an icon: the title shows it to the mouse, the name to assistive technology.
    if (!attr(n, "title")) return "button \"" + text + "\" has no title";
    // Visible text takes precedence over the title as the accessible name, so a lone symbol would
    // be read out as the name unless aria-label replaces it. With only a hidden icon the text is
    // empty and the title serves as the name.
    if (!text.empty() && !attr(n, "aria-label")) return "button \"" + text + "\" has no aria-label";
    return {};
}

std::string field_problem(const Node& n, const std::vector<const Node*>& ancestors) {
    // Hidden inputs are left out, as they are neither shown nor focusable.
    bool field = n.tag() == "select" || n.tag() == "textarea" ||
                 (n.tag() == "input" && !has_attr(n, "type", "hidden"));
    if (!field) return {};
    if (attr(n, "aria-label")) return {};
    // A label counts only when it wraps the field at some level. One tied to it by a for attribute
    // is not looked at, so such a field needs an aria-label to pass.
    for (const Node* a : ancestors) {
        if (a->tag() == "label") return {};
    }
    return "<" + n.tag() + (attr(n, "id") ? " id=" + *attr(n, "id") : std::string()) + "> has no label";
}

std::vector<std::string> problems(const Node& root) {
    std::vector<std::string> out;
    walk(root, [&](const Node& n, const std::vector<const Node*>& ancestors) {
        // Taken by value because the elements of an initializer list are const and could not be
        // moved from. One node can add several messages.
        for (std::string p : {click_problem(n), button_problem(n), field_problem(n, ancestors)}) {
            if (!p.empty()) out.push_back(std::move(p));
        }
    });
    return out;
}

MxfFile audio_file(std::string name, std::string package) {
    return test::mxf_file("/media/CARD/" + name, std::move(package), TrackType::Video, 0);
}

Job job(JobId id, JobState state) {
    Job j;
    j.id = id;
    j.state = std::move(state);
    j.folders = {"/media/CARD_" + std::to_string(id)};
    // The analysis has to exist before the next line can reach its file list.
    j.analysis = Analysis{};
    j.analysis->files.push_back(audio_file("CLIP_V01.ABC.mxf", "SHOW_0314_CAMA"));
    return j;
}

// A window with every kind of card: ready and selected, processing, done with a report.
AppState busy_window(NamingMode mode, bool in_place) {
    AppState s;
    s.settings.mode = mode;
    s.settings.in_place = in_place;
    s.jobs.push_back(job(0, JobState::Ready{}));
    s.jobs.push_back(job(1, JobState::Processing{1, 3}));
    Job done = job(2, JobState::Done{});
    // The report belongs to the finished job alone, so the processed column has a completed move
    // to show.
    done.report = ExecutionReport{.rollback_path = "/media/CARD_2/rollback.vesk",
                                  .operation = Operation::Move,
                                  .succeeded = {{"/media/CARD_2/a.mxf", "/media/CARD_2/b.mxf"}},
                                  .failed = {},
                                  .verification = {}};
    s.jobs.push_back(std::move(done));
    s.selected = 0;
    return s;
}

TEST(Keyboard, TheMainWindowIsReachableNamedAndLabelled) {
    // Two runs that change the naming mode and the in-place setting together, not all four
    // combinations.
    for (const auto& [mode, in_place] : {std::pair{NamingMode::PackageName, true}, std::pair{NamingMode::Variables, false}}) {
        AppState s = busy_window(mode, in_place);
        for (const Node& view : {components::header_view(s), components::sources_column(s),
                                 components::analysis_column(s), components::processed_column(s, {})}) {
            // Comparing with an empty list, rather than testing for emptiness, makes a failure
            // print each message.
            EXPECT_EQ(problems(view), std::vector<std::string>{}) << *view.attribute("id") << " in " << to_text(mode);
        }
    }
}

TEST(Keyboard, JobCardsAreButtonsThatSayWhetherTheyAreChosen) {
    AppState s = busy_window(NamingMode::PackageName, true);
    // Kept in a local because the card pointers collected below point into this tree.
    Node sources = components::sources_column(s);
    std::vector<const Node*> cards;
    walk(sources, [&](const Node& n, const auto&) {
        if (attr(n, "data-on-click") && *attr(n, "data-on-click") == "select_job") cards.push_back(&n);
    });
    // Has to stop the test on a mismatch, since the cards are indexed below. The three come from
    // the three jobs of busy_window.
    ASSERT_EQ(cards.size(), 3u);
    for (const Node* card : cards) EXPECT_EQ(card->tag(), "button");
    // busy_window selects job 0, so the first card is pressed and the second is not.
    EXPECT_TRUE(has_attr(*cards[0], "aria-pressed", "true"));
    EXPECT_TRUE(has_attr(*cards[1], "aria-pressed", "false"));
    // Starts false so that a page without any drop zone fails too.
    bool zone = false;
    walk(sources, [&](const Node& n, const auto&) {
        if (attr(n, "data-dropzone")) zone = has_attr(n, "role", "button") && has_attr(n, "tabindex", "0");
    });
    EXPECT_TRUE(zone);
}

// One state per dialog (and mode of a dialog), with what Enter and Escape press.
struct DialogCase {
    const char* name;
    std::function<void(AppState&)> open;
    const char* title;
    std::vector<std::string> enter;   // the actions of the buttons marked for Enter, in order
    std::vector<std::string> escape;  // the same for Escape
};

std::vector<DialogCase> dialog_cases() {
    // These openers only fill in state; the modal layer decides from it which dialog to draw. Each
    // is applied to a fresh busy_window, so dialogs never pile up from one case to the next.
    auto slash = [](AppState& s) {
        s.slash_dialog = SlashDialog{.name = "A / B", .names = {}, .choice = {.mode = SlashMode::Left, .separator = " - "},
                                     .left_preview = "A.mxf", .right_preview = "B.mxf", .combine_preview = "A - B.mxf",
                                     .job = 0};
    };
    auto rollback = [](AppState& s) {
        RollbackFolderView folder{.selected_point = 0, .folder = "/media/CARD_0", .path = "/media/CARD_0",
                                  .points = {RenamePointView{.created_utc = "2024-01-01T00:00:00Z", .operation = "move",
                                                             .sample_original = "a.mxf", .sample_current = "b.mxf",
                                                             .file_count = 1, .undoable_count = 1}}};
        s.rollback_dialog = RollbackDialog{.folders = {folder}, .pending_jobs = {}, .job = 0};
    };
    // One wizard struct serves two pages: with angles set it asks which files to analyse, and
    // without them, as in the next opener, it shows the naming page.
    auto angles = [](AppState& s) {
        s.wizard_dialog = WizardDialog{.angles = std::vector<WizardAngle>{{.label = "A", .names = {"X_1"}, .selected = true},
                                                                          {.label = "B", .names = {"X_2"}}}};
    };
    auto naming = [](AppState& s) {
        s.wizard_dialog = WizardDialog{.sample = "SHOW_0314",
                                       .segments = {{.text = "SHOW", .role = SegmentRole::Project},
                                                    {.text = "0314", .role = SegmentRole::Date}}};
    };
    // Two cameras are the fewest that give a page which is not the last. At index 0 Enter goes to
    // the next camera; the last-page case sets index 1, where Enter applies.
    auto learn = [](AppState& s) {
        s.learn_dialog = LearnDialog{
            .cameras = {LearnCamera{.id = "CAMA", .key = "CAMA", .channels = {{.id = "A01", .label = ""}}},
                        LearnCamera{.id = "CAMB", .key = "CAMB", .channels = {{.id = "A01", .label = "Mix"}}}}};
    };
    // Wraps a change to the dialog into an opener, so the four project cases share one project
    // list. The change is captured by value because the returned function outlives this call.
    auto project = [](std::function<void(ProjectDialog&)> mode) {
        return [mode](AppState& s) {
            ProjectDialog d{.projects = {"_default", "Show A", "Show B"}};
            mode(d);
            s.project_dialog = d;
        };
    };
    // Every list is compared exactly, so an empty one, as for Escape in the slash dialog, demands
    // that no button carries that key. Where two actions are listed the order is that of the tree:
    // while deleting or resetting, the button that cancels the question comes before the one that
    // closes the dialog. Enter stays on create_project in all four project cases, so it never
    // confirms a deletion or a reset.
    return {
        {"slash", slash, "'/' found in package name", {"slash_dialog_ok"}, {}},
        {"rollback", rollback, "Vesk rename history found", {"rollback_dialog_rollback"}, {"rollback_dialog_continue"}},
        {"wizard angles", angles, "Project Wizard — files to analyse", {"wizard_confirm_selection"},
         {"wizard_dialog_skip"}},
        {"wizard naming", naming, "New naming convention", {"wizard_dialog_ok"}, {"wizard_dialog_skip"}},
        {"learn, first page", learn, "Learn audio channels", {"learn_next_camera"}, {"close_learn_dialog"}},
        {"learn, last page", [learn](AppState& s) { learn(s); s.learn_dialog->index = 1; }, "Learn audio channels",
         {"learn_apply"}, {"close_learn_dialog"}},
        {"variables help", [](AppState& s) { s.variables_help = "{prefix}"; }, "Variables help",
         {"variables_help_apply"}, {"variables_help_cancel"}},
        {"setup", [](AppState& s) { s.setup_dialog = SetupDialog{.project = "Show A", .job = 0}; }, "Set up Show A",
         {"setup_continue"}, {"setup_skip"}},
        {"project", project([](ProjectDialog&) {}), "Project", {"create_project"}, {"close_project_dialog"}},
        {"project, deleting", project([](ProjectDialog& d) { d.deleting = "Show A"; }), "Project", {"create_project"},
         {"project_dialog_cancel_delete", "close_project_dialog"}},
        {"project, resetting", project([](ProjectDialog& d) { d.resetting = "Show B"; }), "Project",
         {"create_project"}, {"project_dialog_cancel_reset", "close_project_dialog"}},
        {"project, renaming", project([](ProjectDialog& d) { d.renaming = "Show B"; d.rename_value = "Show B"; }),
         "Project", {"create_project"}, {"close_project_dialog"}},
        {"essence", [](AppState& s) { s.essence_dialog = EssenceDialog{.job = 0}; }, "Incomplete packages",
         {"essence_dialog_ok"}, {"essence_dialog_ok"}},
        {"about", [](AppState& s) { s.info_window = InfoWindow::About; }, "About Vesk", {"close_info_window"},
         {"close_info_window"}},
        {"keyboard shortcuts", [](AppState& s) { s.info_window = InfoWindow::Shortcuts; }, "Keyboard shortcuts",
         {"close_info_window"}, {"close_info_window"}},
    };
}

std::vector<std::string> keyed_actions(const Node& root, std::string_view key) {
    std::vector<std::string> out;
    walk(root, [&](const Node& n, const auto&) {
        const std::string* keys = attr(n, "data-dialog-key");
        if (!keys) return;
        // A space-separated list, matched word by word as the page does.
        std::string padded = " " + *keys + " ";
        // The added spaces make it match whole words only: "Enter Escape" becomes " Enter Escape "
        // and is found for either key, so one button can serve both.
        if (padded.find(" " + std::string(key) + " ") == std::string::npos) return;
        EXPECT_EQ(n.tag(), "button") << *keys;
        // A marked button without an action adds an empty string, which shows up in the comparison
        // instead of being passed over.
        out.push_back(attr(n, "data-on-click") ? *attr(n, "data-on-click") : std::string());
    });
    return out;
}

TEST(Keyboard, EveryDialogMarksItsEnterAndEscapeButtonsAndIsAnnouncedWithItsTitle) {
    for (const DialogCase& c : dialog_cases()) {
        AppState s = busy_window(NamingMode::PackageName, true);
        c.open(s);
        Node layer = components::modal_layer(s);
        // Exactly one overlay, even with the busy page behind it. This assert and the next also
        // guard the calls to front().
        ASSERT_EQ(layer.children().size(), 1u) << c.name;
        const Node& overlay = layer.children().front();
        ASSERT_FALSE(overlay.children().empty()) << c.name;
        const Node& box = overlay.children().front();
        EXPECT_TRUE(has_attr(box, "role", "dialog")) << c.name;
        EXPECT_TRUE(has_attr(box, "aria-modal", "true")) << c.name;
        EXPECT_TRUE(has_attr(box, "aria-label", c.title)) << c.name;
        // Searched from the layer, not the box, so a stray mark elsewhere in the overlay would be
        // caught as well.
        EXPECT_EQ(keyed_actions(layer, "Enter"), c.enter) << c.name;
        EXPECT_EQ(keyed_actions(layer, "Escape"), c.escape) << c.name;
        EXPECT_EQ(problems(layer), std::vector<std::string>{}) << c.name;
    }
}

TEST(Keyboard, FocusMarksGoWhereTypingOrASafeAnswerIsExpected) {
    // Describes each marked element as tag and action, such as
    // "input:project_dialog_rename_value". The input action is used when there is no click action,
    // as with a text field.
    auto autofocused = [](const Node& root) {
        std::vector<std::string> out;
        walk(root, [&](const Node& n, const auto&) {
            if (!attr(n, "data-autofocus")) return;
            const std::string* action = attr(n, "data-on-click") ? attr(n, "data-on-click") : attr(n, "data-on-input");
            out.push_back(n.tag() + ":" + (action ? *action : std::string()));
        });
        return out;
    };
    for (const DialogCase& c : dialog_cases()) {
        AppState s = busy_window(NamingMode::PackageName, true);
        c.open(s);
        std::vector<std::string> marks = autofocused(components::modal_layer(s));
        // Copied to a string so that the comparisons below look at the characters; comparing the
        // const char pointers would compare addresses.
        std::string name = c.name;
        if (name == "project, renaming") {
            EXPECT_EQ(marks, std::vector<std::string>{"input:project_dialog_rename_value"});
        } else if (name == "project, deleting") {
            // Focus starts on the answer that destroys nothing, and the exact list rules out a
            // second mark on the button that confirms.
            EXPECT_EQ(marks, std::vector<std::string>{"button:project_dialog_cancel_delete"});
        } else if (name == "project, resetting") {
            EXPECT_EQ(marks, std::vector<std::string>{"button:project_dialog_cancel_reset"});
        } else if (name == "rollback") {
            // The chosen point, never Roll Back itself.
            EXPECT_EQ(marks, std::vector<std::string>{"div:rollback_dialog_select"});
        } else {
            // The other dialogs carry no mark at all, so giving one a starting focus means adding
            // a branch here.
            EXPECT_EQ(marks, std::vector<std::string>{}) << name;
        }
    }
}

TEST(Keyboard, AsDialogLeavesAnythingButAnOverlayWithABoxAlone) {
    // An overlay without a box has nothing to mark, so the node must come back equal to the one
    // passed in.
    Node bare = ui::el("div").cls("modal-overlay");
    EXPECT_EQ(components::as_dialog(bare), bare);
    // Here the only child is text, which cannot take attributes.
    Node text_only = ui::el("div").text("x");
    EXPECT_EQ(components::as_dialog(text_only), text_only);
    // Without a heading the box is still a dialog, just unnamed.
    Node box = components::as_dialog(ui::el("div").add(ui::el("div").cls("modal").add(ui::el("p").text("Hi"))))
                   .children()
                   .front();
    // The box was copied out of the temporary tree in the statement above; a reference into it
    // would dangle by now.
    EXPECT_TRUE(has_attr(box, "role", "dialog"));
    // Null means that the attribute is absent, which is different from an empty name.
    EXPECT_EQ(box.attribute("aria-label"), nullptr);
}

}  // namespace
}  // namespace vesk
