#include "gui/app/preview_worker.h"
#include "gui/app/settings_saves.h"
#include "gui/page/create_page.h"

namespace vesk::page {

void start_background_work() {
    settings_saves().start_worker();
    plan_previews().start_worker();
}

void finish_background_work() {
    plan_previews().stop();
    settings_saves().stop();
}

}  // namespace vesk::page
