#pragma once
// The web view that shows the application page. It is locked to the one document the host loads:
// no navigation away from it, no new windows, no file:// access, and (in release builds) no
// context menu or developer tools.
#include <webkit2/webkit2.h>

namespace vesk::gtk {

// A new web view (floating reference, like any new widget) with its user content manager.
WebKitWebView* create_locked_web_view();

// Loads the document; this host-initiated load is the only navigation the view lets through.
void load_document(WebKitWebView* view, const char* html);

}  // namespace vesk::gtk
