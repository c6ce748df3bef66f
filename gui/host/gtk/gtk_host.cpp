#include "gui/host/gtk/gtk_host.h"

#include <cstdio>

#include "gui/host/gtk/folder_chooser.h"
#include "gui/host/gtk/locked_web_view.h"
#include "gui/host/gtk/page_script.h"
#include "gui/host/main_loop.h"

namespace vesk::gtk {

namespace {

// The page's bridge sends through window.veskTransport; here that is WebKit's script message
// handler "vesk". Incoming messages arrive as direct calls of window.vesk.receive.
constexpr const char* transport_script = R"js(
window.veskTransport = Object.freeze({
  send(text) { window.webkit.messageHandlers.vesk.postMessage(String(text)); }
});
)js";

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer host) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;  // the bridge only ever sends text
    gchar* text = jsc_value_to_string(value);
    static_cast<GtkHost*>(host)->on_page_message(text ? std::string_view(text) : std::string_view());
    g_free(text);
}

}  // namespace

GtkHost::GtkHost(GtkWindow* window, WebKitWebView* view) : window_(window), view_(view) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    // Connect before registering, so that no early message is missed.
    g_signal_connect(content, "script-message-received::vesk", G_CALLBACK(on_script_message),
                     this);
    webkit_user_content_manager_register_script_message_handler(content, "vesk");
}

GtkHost::~GtkHost() {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    g_signal_handlers_disconnect_by_data(content, this);
}

void GtkHost::attach_page(ui::Page& page) {
    page_ = &page;
    file_drop_ = std::make_unique<FileDrop>(
        view_, [this](std::vector<std::filesystem::path> folders) {
            if (page_) page_->on_drop(std::move(folders));
        });
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    load_page();
}

void GtkHost::load_page() {
    page_alive_ = false;
    pending_.clear();  // the new document carries the current state; its "ready" brings the rest
    ui::DocumentOptions options;
    options.transport_script = transport_script;
    std::string html = page_->document_html(options);
    load_document(view_, html.c_str());
}

void GtkHost::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer data) {
    // All state lives in the application, so a renderer that crashed (or was killed for memory)
    // loses nothing: a fresh document shows the same window again instead of a blank one.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto* self = static_cast<GtkHost*>(data);
    if (!self->page_) return;
    if (++self->crashes_before_alive_ > 3) {
        std::fputs("vesk: the page's renderer keeps failing; not reloading it again\n", stderr);
        return;
    }
    self->load_page();
}

void GtkHost::post(std::function<void()> fn) { host::post_soon(std::move(fn)); }

void GtkHost::when_idle(std::function<void()> fn) { host::when_loop_idle(std::move(fn)); }

void GtkHost::send_to_page(std::string message) {
    if (!page_alive_) {
        pending_.push_back(std::move(message));
        return;
    }
    evaluate(message);
}

void GtkHost::evaluate(const std::string& message) {
    run_script(view_, "window.vesk.receive(" + js_string_literal(message) + ");");
}

void GtkHost::on_page_message(std::string_view text) {
    if (!page_alive_) {
        page_alive_ = true;
        crashes_before_alive_ = 0;
        while (!pending_.empty()) {
            evaluate(pending_.front());
            pending_.pop_front();
        }
    }
    if (page_) page_->on_message(text);
}

void GtkHost::choose_folders(bool multiple,
                             std::function<void(std::vector<std::filesystem::path>)> done) {
    choose_folders_natively(window_, multiple, std::move(done));
}

void GtkHost::notify_finished(const std::string& title, const std::string& body) {
    // Someone looking at the window sees the card change; a notification is for the user who
    // went to another window while the work ran.
    if (gtk_window_is_active(window_)) return;
    GApplication* application = g_application_get_default();
    if (!application) return;
    GNotification* notification = g_notification_new(title.c_str());
    g_notification_set_body(notification, body.c_str());
    // Activating it brings the window back.
    g_notification_set_default_action(notification, "app.activate");
    // One id: a newer notice replaces an older one still showing.
    g_application_send_notification(application, "vesk-finished", notification);
    g_object_unref(notification);
}

}  // namespace vesk::gtk
