#pragma once
// The contract between the application page and the window it runs in. Two hosts implement
// it: the desktop host (GTK 3 + WebKitGTK) and the loopback web host used by browser tests.
//
// Flow: the host creates a Page with itself as Host, loads page.document_html(...) into its web
// view, forwards every message the page's bridge posts to page.on_message(), and delivers the
// page's outgoing messages (Host::send_to_page) by calling `window.vesk.receive(text)` in the
// page (GTK: evaluate_javascript; web: a WebSocket text frame that the transport script hands
// to window.vesk.receive).
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::ui {

class Host {
public:
    virtual ~Host() = default;

    // Thread-safe: runs fn on the user-interface thread soon (the event channel's wake-up).
    virtual void post(std::function<void()> fn) = 0;

    // UI thread only: runs fn once the loop is idle (the coalesced render of a burst).
    virtual void when_idle(std::function<void()> fn) = 0;

    // UI thread only: hands one message (JSON text) to the page's window.vesk.receive.
    virtual void send_to_page(std::string message) = 0;

    // UI thread only: the desktop's native folder chooser, one folder or several. done runs on
    // the UI thread with the chosen folders, or with none when the user cancelled.
    virtual void choose_folders(bool multiple,
                                std::function<void(std::vector<std::filesystem::path>)> done) = 0;

    // UI thread only: a processing run or a rollback has ended (title and body are plain text).
    // The desktop host sends a desktop notification while its window is not focused.
    virtual void notify_finished(const std::string& title, const std::string& body) {
        (void)title;
        (void)body;
    }
};

struct DocumentOptions {
    // Script that defines `window.veskTransport = { send(text) { … } }` and arranges for
    // incoming messages to reach `window.vesk.receive(text)`. Runs before the bridge.
    std::string transport_script;
    // Extra Content-Security-Policy connect-src source (the web host's ws:// origin), or empty.
    std::string connect_src;
};

// The application as the host sees it. Created on the UI thread; lives as long as the window.
class Page {
public:
    virtual ~Page() = default;

    // The whole document: strict CSP, embedded styles and fonts, the bridge and morph scripts,
    // and the first render of every region.
    virtual std::string document_html(const DocumentOptions& options) = 0;

    // A message from the page's bridge: {event, action, args, value, checked, key}, or the
    // bridge's own messages ("ready", "drop" with paths). Malformed messages are ignored.
    virtual void on_message(std::string_view json) = 0;

    // Folders dropped on the drop zone, in drop order (the host has checked the position).
    virtual void on_drop(std::vector<std::filesystem::path> folders) = 0;
};

}  // namespace vesk::ui
