#pragma once
// Running script in the page: fire-and-forget calls and calls whose answer is wanted.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace vesk::gtk {

// text as a JavaScript string literal (JSON form: quotes, escapes, U+2028/2029 escaped too).
// Invalid UTF-8 is replaced, so the literal is always well formed.
std::string js_string_literal(std::string_view text);

// Runs script in the page's main world; its value and any error are ignored.
void run_script(WebKitWebView* view, const std::string& script);

// Runs script and calls done with its value read as a boolean (false on any error or when the
// value is not the boolean true). done runs on the UI thread.
void run_script_for_boolean(WebKitWebView* view, const std::string& script,
                            std::function<void(bool)> done);

// Runs script and calls done with its value as text (empty on any error or when the value is not
// a string). done runs on the UI thread.
void run_script_for_string(WebKitWebView* view, const std::string& script,
                           std::function<void(std::string)> done);

}  // namespace vesk::gtk
