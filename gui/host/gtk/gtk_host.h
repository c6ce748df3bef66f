#pragma once
// The desktop host: one GTK window holding one WebKit web view that shows the application page.
// It implements ui::Host on the GLib main loop of the GTK thread and carries the page's messages
// both ways (script message handler "vesk" in, evaluate_javascript out).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>

#include "gui/host/gtk/file_drop.h"
#include "gui/ui/host.h"

namespace vesk::gtk {

class GtkHost final : public ui::Host {
public:
    // Builds the window and the web view; the page is attached with attach_page().
    GtkHost(GtkWindow* window, WebKitWebView* view);
    ~GtkHost() override;
    GtkHost(const GtkHost&) = delete;
    GtkHost& operator=(const GtkHost&) = delete;

    // Loads the page's document into the web view and starts forwarding messages to it.
    void attach_page(ui::Page& page);

    void post(std::function<void()> fn) override;
    void when_idle(std::function<void()> fn) override;
    void send_to_page(std::string message) override;
    void choose_folders(bool multiple,
                        std::function<void(std::vector<std::filesystem::path>)> done) override;
    void notify_finished(const std::string& title, const std::string& body) override;

    // A text the page's bridge posted through window.webkit.messageHandlers.vesk.
    void on_page_message(std::string_view text);

private:
    void evaluate(const std::string& script);
    // Loads (or reloads) the page's document; the page's bridge announces itself when it runs.
    void load_page();
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer self);

    GtkWindow* window_;
    WebKitWebView* view_;
    ui::Page* page_ = nullptr;
    // Messages for the page wait here until its bridge has spoken once: before that the document
    // is still loading and window.vesk may not exist yet.
    bool page_alive_ = false;
    std::deque<std::string> pending_;
    // Renderer deaths since the page last came alive; a page that kills its renderer every time
    // is not reloaded for ever.
    int crashes_before_alive_ = 0;
    std::unique_ptr<FileDrop> file_drop_;
};

}  // namespace vesk::gtk
