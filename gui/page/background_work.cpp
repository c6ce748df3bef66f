/*
 * Starts the database and preview workers for the host's loop, then stops them in the reverse
 * order afterwards.
 */
#include "gui/app/preview_worker.h"
#include "gui/app/project_database_worker.h"
#include "gui/page/create_page.h"

namespace vesk::page {

void start_background_work() {
    project_database().start_worker();
    plan_previews().start_worker();
}

void finish_background_work() {
    plan_previews().stop();
    project_database().stop();
}

}  // namespace vesk::page
