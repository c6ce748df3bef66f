/*
 * Polls the page on a GLib timer and writes a JSON snapshot of it to a file. Each evaluation of
 * report_script answers later in tick's lambda, which adds the window's focus, size and maximized
 * state before writing. Timer and lambda share one Report through a raw pointer, and its in_flight
 * flag keeps a second evaluation from starting before the first has answered.
 */
#include "gui/host/gtk/test_report.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

#include "gui/host/gtk/page_script.h"

namespace vesk::gtk {

namespace {

// What the page shows, read from its document (the same cards a user sees).
constexpr const char* report_script = R"js(JSON.stringify({
  jobs: [...document.querySelectorAll('#sources .job-card')].map((card) => ({
    title: card.querySelector('.job-title')?.textContent ?? '',
    sub: card.querySelector('.job-sub')?.textContent ?? '',
    chip: card.querySelector('.chip')?.textContent ?? '',
  })),
  processed: [...document.querySelectorAll('#processed .job-card')].map((card) => ({
    title: card.querySelector('.job-title')?.textContent ?? '',
    chip: card.querySelector('.chip')?.textContent ?? '',
  })),
  dialog: [...document.querySelectorAll('.modal-overlay .modal')].map((m) => m.querySelector('.modal-title, h2, h3')?.textContent ?? '').pop() ?? null,
}))js";

// Not freed, since the timer always continues; window and view are borrowed pointers and must stay
// valid as long as it ticks.
struct Report {
    GtkWindow* window;
    WebKitWebView* view;
    std::filesystem::path file;
    bool in_flight = false;
};

gboolean tick(gpointer data) {
    auto* report = static_cast<Report*>(data);
    if (report->in_flight) return G_SOURCE_CONTINUE;
    report->in_flight = true;
    run_script_for_string(report->view, report_script, [report](std::string text) {
        // Cleared before the early return below; otherwise one unusable answer would stop the
        // reports for good.
        report->in_flight = false;
        // With exceptions turned off, the empty text of a failed script gives a discarded value
        // instead of throwing.
        nlohmann::json page = nlohmann::json::parse(text, nullptr, false);
        if (page.is_discarded() || !page.is_object()) return;  // the document is still loading
        page["active"] = static_cast<bool>(gtk_window_is_active(report->window));
        int width = 0;
        int height = 0;
        gtk_window_get_size(report->window, &width, &height);
        page["size"] = {width, height};
        page["maximized"] = static_cast<bool>(gtk_window_is_maximized(report->window));
        std::string json = page.dump();
        g_file_set_contents(report->file.c_str(), json.data(), static_cast<gssize>(json.size()), nullptr);
    });
    return G_SOURCE_CONTINUE;
}

}  // namespace

std::optional<std::filesystem::path> test_report_path() {
    const char* file = std::getenv("VESK_TEST_REPORT");
    if (!file || !*file) return std::nullopt;
    return std::filesystem::path(file);
}

void start_test_report(GtkWindow* window, WebKitWebView* view, std::filesystem::path file) {
    auto* report = new Report{window, view, std::move(file)};
    // Every 200 ms, so at most about five reports a second; ticks that find an answer outstanding
    // do nothing, and a slow page lowers the rate.
    g_timeout_add(200, tick, report);
}

}  // namespace vesk::gtk
