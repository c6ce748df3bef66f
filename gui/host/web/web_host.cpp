/*
 * Connects libsoup's callbacks to a ui::Page and back. A GET of / asks the page for its HTML,
 * including a script that opens /ws; text arriving there goes to the page's on_message, and
 * send_to_page carries messages the other way. listen must succeed before url is used, because the
 * port is only known then, and no document is served before attach_page. The connection list, the
 * queue and connected_once_ have no lock, so the code touching them has to stay on the main loop's
 * thread; other threads enter through post.
 */
#include "gui/host/web/web_host.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

#include "gui/host/main_loop.h"
#include "gui/host/web/access_token.h"
#include "gui/host/web/picked_folders.h"

namespace vesk::web {

namespace {

// Large enough for a drop of thousands of paths; the page never sends more.
constexpr guint64 max_incoming_message = 64u << 20;

// The page's bridge sends through window.veskTransport, here a WebSocket back to this host.
// Messages that arrive before the bridge has defined window.vesk wait in an inbox.
constexpr const char* transport_template = R"js(
(() => {{
  const socket = new WebSocket({url});
  const outbox = [];
  const inbox = [];
  const ready = () => window.vesk && typeof window.vesk.receive === 'function';
  const flush = () => {{ while (inbox.length && ready()) window.vesk.receive(inbox.shift()); }};
  socket.addEventListener('open', () => {{ for (const text of outbox.splice(0)) socket.send(text); }});
  socket.addEventListener('message', (event) => {{
    if (typeof event.data !== 'string') return;
    inbox.push(event.data);
    flush();
  }});
  document.addEventListener('DOMContentLoaded', flush);
  window.addEventListener('load', flush);
  window.veskTransport = Object.freeze({{
    send(text) {{
      text = String(text);
      if (socket.readyState === WebSocket.OPEN) socket.send(text);
      else if (socket.readyState === WebSocket.CONNECTING) outbox.push(text);
    }}
  }});
}})();
)js";

void refuse(SoupServerMessage* msg) {
    soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
    // The length 10 counts the newline but not the terminating zero; libsoup may keep pointing at
    // a static literal without copying it.
    soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_STATIC,
                                     "forbidden\n", 10);
}

}  // namespace

WebHost::WebHost(std::string token)
    : token_(std::move(token)), server_(soup_server_new("server-header", "vesk-webhost", nullptr)) {
    // Registered at the same path, the plain handler runs before the upgrade and refuses it by
    // setting a status; the upgrade only goes ahead when it leaves the status unset.
    soup_server_add_handler(server_, nullptr, on_request, this, nullptr);
    // The null path above is the catch-all; libsoup prefers the more specific match, so requests
    // under /ws arrive here and not in on_request.
    soup_server_add_handler(server_, "/ws", on_websocket_request, this, nullptr);
}

WebHost::~WebHost() {
    for (SoupWebsocketConnection* connection : connections_) {
        // Disconnecting first keeps a late "closed" signal from reaching a destroyed host and
        // dropping the same reference twice. The unref returns the one taken in on_websocket.
        g_signal_handlers_disconnect_by_data(connection, this);
        g_object_unref(connection);
    }
    soup_server_disconnect(server_);
    g_object_unref(server_);
}

std::optional<std::string> WebHost::listen(unsigned port) {
    GError* error = nullptr;
    if (!soup_server_listen_local(server_, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        std::string text = error ? error->message : "cannot listen";
        g_clear_error(&error);
        return text;
    }
    GSList* uris = soup_server_get_uris(server_);
    // Port 0 lets the system choose, so the real port is read back from the bound address. This
    // must precede the WebSocket registration, whose allowed origin contains the port.
    if (uris) port_ = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    // Only a page from this host's own origin may open the socket (besides knowing the token).
    soup_server_add_websocket_handler(server_, "/ws", origin().c_str(), nullptr, on_websocket,
                                      this, nullptr);
    return std::nullopt;
}

std::string WebHost::origin() const { return fmt::format("http://127.0.0.1:{}", port_); }

std::string WebHost::url() const { return fmt::format("{}/?token={}", origin(), token_); }

bool WebHost::authorised(GHashTable* query) const {
    // A request without a query string has no table at all and is refused like one lacking the
    // token.
    if (!query) return false;
    const auto* given = static_cast<const char*>(g_hash_table_lookup(query, "token"));
    return given && tokens_equal(token_, given);
}

void WebHost::on_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                         gpointer data) {
    auto* self = static_cast<WebHost*>(data);
    // The token is checked before the path, so without it existing and unknown paths get the same
    // 403.
    if (!self->authorised(query)) return refuse(msg);
    if (std::string_view(path) != "/") {
        soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
        return;
    }
    // libsoup interns method names, so comparing the pointers is enough. HEAD gets 405 too.
    if (soup_server_message_get_method(msg) != SOUP_METHOD_GET) {
        soup_server_message_set_status(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, nullptr);
        return;
    }
    self->serve_document(msg);
}

void WebHost::on_websocket_request(SoupServer*, SoupServerMessage* msg, const char* path,
                                   GHashTable* query, gpointer data) {
    auto* self = static_cast<WebHost*>(data);
    if (!self->authorised(query)) return refuse(msg);
    // A handler for /ws also receives deeper paths such as /ws/x; the 404 stops their upgrade.
    if (std::string_view(path) != "/ws") {
        soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
    }
    // Status left unset: the WebSocket handshake proceeds.
}

std::string WebHost::transport_script() const {
    std::string ws_url = fmt::format("ws://127.0.0.1:{}/ws?token={}", port_, token_);
    // dump() adds the quotes and escapes, making the address a JavaScript string literal. The
    // template's doubled braces come out of fmt as single ones.
    return fmt::format(fmt::runtime(transport_template), fmt::arg("url", nlohmann::json(ws_url).dump()));
}

void WebHost::serve_document(SoupServerMessage* msg) {
    if (!page_) {
        soup_server_message_set_status(msg, SOUP_STATUS_SERVICE_UNAVAILABLE, nullptr);
        return;
    }
    ui::DocumentOptions options;
    options.transport_script = transport_script();
    options.connect_src = fmt::format("ws://127.0.0.1:{}", port_);
    // Building the document also resets the page: it sends no patches until the new document's
    // bridge says "ready".
    std::string html = page_->document_html(options);

    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    // The address carries the token: keep it out of caches and referrers, and out of frames.
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
    soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_replace(headers, "Content-Security-Policy",
                                 "frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    // html is a local string, so libsoup has to take its own copy.
    soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                     html.data(), html.size());
}

void WebHost::on_websocket(SoupServer*, SoupServerMessage*, const char*,
                           SoupWebsocketConnection* connection, gpointer data) {
    auto* self = static_cast<WebHost*>(data);
    g_object_ref(connection);
    soup_websocket_connection_set_max_incoming_payload_size(connection, max_incoming_message);
    g_signal_connect(connection, "message", G_CALLBACK(on_websocket_message), self);
    g_signal_connect(connection, "closed", G_CALLBACK(on_websocket_closed), self);
    self->connections_.push_back(connection);
    // Only the first connection drains the queue, oldest message first. Later ones, such as after
    // a reload, start from the regions in their fresh document.
    if (!self->connected_once_) {
        self->connected_once_ = true;
        while (!self->pending_.empty()) {
            soup_websocket_connection_send_text(connection, self->pending_.front().c_str());
            self->pending_.pop_front();
        }
    }
}

void WebHost::on_websocket_message(SoupWebsocketConnection*, gint type, GBytes* message,
                                   gpointer data) {
    auto* self = static_cast<WebHost*>(data);
    // Binary messages, and text arriving before attach_page, are dropped.
    if (type != SOUP_WEBSOCKET_DATA_TEXT || !self->page_) return;
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
    self->page_->on_message(std::string_view(bytes ? bytes : "", size));
}

void WebHost::on_websocket_closed(SoupWebsocketConnection* connection, gpointer data) {
    auto* self = static_cast<WebHost*>(data);
    // The pointer leaves the list before its reference is released, so send_to_page cannot meet a
    // dead connection.
    std::erase(self->connections_, connection);
    g_signal_handlers_disconnect_by_data(connection, self);
    g_object_unref(connection);
}

// Destroying the host does not cancel queued functions, so each must check that what it uses still
// exists, as the page does with weak pointers.
void WebHost::post(std::function<void()> fn) { host::post_soon(std::move(fn)); }

void WebHost::when_idle(std::function<void()> fn) { host::when_loop_idle(std::move(fn)); }

void WebHost::send_to_page(std::string message) {
    if (!connected_once_) {
        pending_.push_back(std::move(message));
        return;
    }
    for (SoupWebsocketConnection* connection : connections_) {
        // Connections that are closing are skipped. If none is open after the first has come and
        // gone, the message is lost, not queued.
        if (soup_websocket_connection_get_state(connection) == SOUP_WEBSOCKET_STATE_OPEN) {
            soup_websocket_connection_send_text(connection, message.c_str());
        }
    }
}

void WebHost::choose_folders(bool multiple,
                             std::function<void(std::vector<std::filesystem::path>)> done) {
    // Read anew on each call; unset acts like empty, and done then receives an empty list.
    const char* pick = std::getenv("VESK_WEBHOST_PICK");
    std::vector<std::filesystem::path> folders = picked_folders(pick ? pick : "", multiple);
    // A real chooser answers later, from the main loop; so does this one.
    host::post_soon([done = std::move(done), folders = std::move(folders)]() mutable {
        // The posted function runs once, so the list can be moved out; that move is why the lambda
        // is mutable.
        done(std::move(folders));
    });
}

}  // namespace vesk::web
