#pragma once
// A test mode for the desktop smoke tests: with VESK_TEST_REPORT naming a file, the host writes
// what its window shows there a few times a second — the job cards (title, sub-line, chip), the
// title of the topmost dialog and whether the window has the focus — as one JSON object,
// replaced atomically. Without the variable nothing runs.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace vesk::gtk {

// The report file asked for in the environment, if any.
std::optional<std::filesystem::path> test_report_path();

// Starts the periodic report for the window and its view; runs as long as the process.
void start_test_report(GtkWindow* window, WebKitWebView* view, std::filesystem::path file);

}  // namespace vesk::gtk
