/*
 * Forwards the host's start and finish calls to the settings saver's worker.
 */
#include "gui/app/settings_saves.h"
#include "gui/page/create_page.h"

namespace vesk::page {

void start_background_work() { settings_saves().start_worker(); }

void finish_background_work() { settings_saves().stop(); }

}  // namespace vesk::page
