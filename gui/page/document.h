#pragma once
// The whole page: a strict content policy, the embedded fonts and stylesheet, the first render
// of the regions, the host's transport script, the morphing library and the bridge.
#include <string>
#include <string_view>

#include "gui/ui/host.h"

namespace vesk::page {

// Scripts and styles run only with this document's nonce; fonts and images come only from data
// URLs; connect-src allows only options.connect_src (a ws:// or wss:// origin), if any.
std::string content_security_policy(std::string_view nonce, std::string_view connect_src);

// A fresh random nonce (Base64 of 16 random bytes).
std::string make_nonce();

std::string build_document(const ui::DocumentOptions& options, std::string_view body_html, std::string_view nonce);

}  // namespace vesk::page
