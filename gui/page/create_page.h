#pragma once
// What a host needs of the application: the page to load into its web view, and the icon.
#include <memory>
#include <string_view>

#include "gui/ui/host.h"

namespace vesk::page {

// Builds the application (state, event channel, event loop, the remembered project) on the
// given host.
std::unique_ptr<ui::Page> create_page(ui::Host& host);

// The application's background work for as long as a host runs it: settings saves written
// behind the typing. A host starts it before its loop and finishes it once the loop has ended,
// so that what was saved is on disk before the process exits.
void start_background_work();
void finish_background_work();

// The application icon as embedded PNG bytes (also shown in the page header). The desktop host
// decodes it for the window icon; bytes that do not decode stop the program with the message
// "embedded vesk_icon.png must decode".
std::string_view app_icon_png();

}  // namespace vesk::page
