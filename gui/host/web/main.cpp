// vesk-webhost: the application page over HTTP and a WebSocket on 127.0.0.1, for browser tests.
// Prints its address (with the access token) as the first line of standard output.
//
//   vesk-webhost [--port N]
//
// VESK_WEBHOST_PICK answers the folder chooser (paths separated by ':'; empty or unset: cancel).
// VESK_MEMORY_DB and HOME are read by the application as usual.
#include <glib-unix.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <charconv>
#include <optional>
#include <string_view>

#include "gui/host/web/access_token.h"
#include "gui/host/web/web_host.h"
#include "gui/page/create_page.h"

namespace {

constexpr const char* usage = "usage: vesk-webhost [--port N]\n";

std::optional<unsigned> parse_port(std::string_view text) {
    unsigned port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// The port from the command line: 0 (a free one) when not given, none on a usage error.
std::optional<unsigned> port_from_arguments(int argc, char** argv) {
    unsigned port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<unsigned> parsed;
        if (arg == "--port" && i + 1 < argc) {
            parsed = parse_port(argv[++i]);
        } else if (arg.starts_with("--port=")) {
            parsed = parse_port(arg.substr(7));
        }
        if (!parsed) return std::nullopt;
        port = *parsed;
    }
    return port;
}

gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<unsigned> port = port_from_arguments(argc, argv);
    if (!port) {
        std::fputs(usage, stderr);
        return 2;
    }
    // A test runner that dies must not leave servers behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    std::optional<std::string> token = vesk::web::make_access_token();
    if (!token) {
        std::fputs("vesk-webhost: no random bytes for the access token\n", stderr);
        return 1;
    }
    // Host and page live as long as the process: background threads may still post to the host.
    auto* host = new vesk::web::WebHost(*token);
    if (std::optional<std::string> error = host->listen(*port)) {
        std::fprintf(stderr, "vesk-webhost: cannot listen on 127.0.0.1: %s\n", error->c_str());
        return 1;
    }
    vesk::page::start_background_work();
    vesk::ui::Page* page = vesk::page::create_page(*host).release();
    host->attach_page(*page);

    std::printf("%s\n", host->url().c_str());
    std::fflush(stdout);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, quit_loop, loop);
    g_unix_signal_add(SIGINT, quit_loop, loop);
    g_main_loop_run(loop);
    vesk::page::finish_background_work();

    // Running threads are not waited for, as when the desktop window closes.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
