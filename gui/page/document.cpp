#include "gui/page/document.h"

#include <algorithm>
#include <random>

#include "gui/assets/assets.h"
#include "gui/ui/base64.h"

namespace vesk::page {

namespace {

// Only a plain web-socket origin may widen connect-src: anything that could end the directive
// or add a source list (spaces, ';', quotes, '*') is refused.
bool is_socket_origin(std::string_view s) {
    if (!s.starts_with("ws://") && !s.starts_with("wss://")) return false;
    return std::ranges::all_of(s, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '/' ||
               c == '.' || c == '-' || c == '[' || c == ']';
    });
}

// A script's text may not close its own element early.
std::string script_safe(std::string_view code) {
    std::string out(code);
    for (std::size_t pos = 0; (pos = out.find("</", pos)) != std::string::npos; pos += 3) out.replace(pos, 2, "<\\/");
    return out;
}

void append_script(std::string& out, std::string_view nonce, std::string_view code) {
    out += "<script nonce=\"";
    out += nonce;
    out += "\">";
    out += script_safe(code);
    out += "</script>";
}

}  // namespace

std::string content_security_policy(std::string_view nonce, std::string_view connect_src) {
    std::string connect = is_socket_origin(connect_src) ? std::string(connect_src) : std::string("'none'");
    std::string n(nonce);
    return "default-src 'none'; script-src 'nonce-" + n + "'; style-src 'nonce-" + n +
           "'; img-src data:; font-src data:; connect-src " + connect + "; base-uri 'none'; form-action 'none'";
}

std::string make_nonce() {
    std::random_device rd;
    std::string bytes(16, '\0');
    for (char& c : bytes) c = char(rd() & 0xff);
    return ui::base64_encode(bytes);
}

std::string build_document(const ui::DocumentOptions& options, std::string_view body_html, std::string_view nonce) {
    std::string out;
    const std::string& fonts = assets::font_face_css();
    out.reserve(fonts.size() + body_html.size() + assets::idiomorph_js().size() + 64 * 1024);
    out += "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">";
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    // Built only from the nonce's Base64 and a checked origin, so it holds no '"', '<' or '&'
    // and is written as is (single quotes stay readable to anyone inspecting the page).
    out += content_security_policy(nonce, options.connect_src);
    out += "\"><title>Quorel | Vesk</title><style nonce=\"";
    out += nonce;
    out += "\">";
    out += fonts;
    out += assets::stylesheet_css();
    out += "</style></head><body>";
    out += body_html;
    append_script(out, nonce, options.transport_script);
    append_script(out, nonce, assets::idiomorph_js());
    append_script(out, nonce, assets::bridge_js());
    out += "</body></html>";
    return out;
}

}  // namespace vesk::page
