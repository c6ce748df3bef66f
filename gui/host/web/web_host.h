#pragma once
// The loopback web host: the application page served over HTTP and a WebSocket on 127.0.0.1,
// for browser tests. Every request, the WebSocket upgrade included, must carry the access token
// in its query (?token=…); anything else is answered 403.
#include <libsoup/soup.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "gui/ui/host.h"

namespace vesk::web {

class WebHost final : public ui::Host {
public:
    explicit WebHost(std::string token);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Binds 127.0.0.1 on port (0: a free one). Returns the error text on failure.
    std::optional<std::string> listen(unsigned port);
    // The page's address with the token, valid once listen() succeeded.
    std::string url() const;

    void attach_page(ui::Page& page) { page_ = &page; }

    void post(std::function<void()> fn) override;
    void when_idle(std::function<void()> fn) override;
    void send_to_page(std::string message) override;
    void choose_folders(bool multiple,
                        std::function<void(std::vector<std::filesystem::path>)> done) override;

private:
    static void on_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                           gpointer self);
    static void on_websocket_request(SoupServer*, SoupServerMessage* msg, const char* path,
                                     GHashTable* query, gpointer self);
    static void on_websocket(SoupServer*, SoupServerMessage*, const char* path,
                             SoupWebsocketConnection* connection, gpointer self);
    static void on_websocket_message(SoupWebsocketConnection* connection, gint type,
                                     GBytes* message, gpointer self);
    static void on_websocket_closed(SoupWebsocketConnection* connection, gpointer self);

    bool authorised(GHashTable* query) const;
    void serve_document(SoupServerMessage* msg);
    std::string origin() const;
    std::string transport_script() const;

    std::string token_;
    unsigned port_ = 0;
    SoupServer* server_;
    ui::Page* page_ = nullptr;
    std::vector<SoupWebsocketConnection*> connections_;
    // Messages sent before the first page connected; the page's first connection receives them.
    std::deque<std::string> pending_;
    bool connected_once_ = false;
};

}  // namespace vesk::web
