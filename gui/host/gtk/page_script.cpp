/*
 * Turns text into script literals and evaluates script in a web view, with or without handing back
 * the result. The two calls that want an answer move their callback to the heap and pass it
 * through WebKit as the user data pointer. The matching ready function takes it back, finishes the
 * evaluation, converts the value and calls it. Script errors are not passed on: they end as false
 * or as empty text.
 */
#include "gui/host/gtk/page_script.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace vesk::gtk {

std::string js_string_literal(std::string_view text) {
    // The replace handler puts U+FFFD where the default one would throw on invalid UTF-8.
    // ensure_ascii is false, so other non-ASCII characters stay raw UTF-8, which is why the loop
    // below compares bytes.
    std::string json = nlohmann::json(std::string(text)).dump(-1, ' ', false,
                                                                nlohmann::json::error_handler_t::replace);
    // JSON allows raw U+2028 and U+2029; older script engines end a line there. Escape them.
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        // In UTF-8 the two separators are E2 80 A8 and E2 80 A9. The bound keeps the lookahead
        // inside the string; i += 2 and the loop's own ++i together step over all three bytes.
        if (i + 2 < json.size() && static_cast<unsigned char>(json[i]) == 0xE2 &&
            static_cast<unsigned char>(json[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(json[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(json[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(json[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        out += json[i];
    }
    return out;
}

void run_script(WebKitWebView* view, const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

namespace {

void boolean_ready(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes over the holder allocated in run_script_for_boolean, so it is freed when this function
    // returns.
    std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    bool answer = false;
    if (value) {
        // The type check comes first because the conversion follows JavaScript truthiness: a
        // non-empty string such as "no" would count as true.
        answer = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        g_object_unref(value);
    }
    if (error) g_error_free(error);
    (*done)(answer);
}

void string_ready(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::function<void(std::string)>> done(static_cast<std::function<void(std::string)>*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::string answer;
    if (value) {
        if (jsc_value_is_string(value)) {
            gchar* text = jsc_value_to_string(value);
            if (text) answer = text;
            g_free(text);
        }
        g_object_unref(value);
    }
    if (error) g_error_free(error);
    (*done)(std::move(answer));
}

}  // namespace

void run_script_for_string(WebKitWebView* view, const std::string& script,
                           std::function<void(std::string)> done) {
    // The evaluation finishes after this call has returned, so the callback must live on the heap
    // until string_ready deletes it.
    auto* holder = new std::function<void(std::string)>(std::move(done));
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, string_ready, holder);
}

void run_script_for_boolean(WebKitWebView* view, const std::string& script,
                            std::function<void(bool)> done) {
    auto* holder = new std::function<void(bool)>(std::move(done));
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, boolean_ready, holder);
}

}  // namespace vesk::gtk
