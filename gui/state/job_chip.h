#pragma once
// The chip a job's card shows. It is the state's chip, except where the state alone would
// mislead: an analysis that found nothing to rename is "No media", not "Ready".
#include "gui/state/job.h"
#include "gui/state/job_state.h"

namespace vesk {

// The job's last analysis found no MXF file at all (none read, none failed).
bool analysis_found_nothing(const Job& job);

// The same, for a job that is Ready: nothing to process, whatever the settings.
bool holds_no_media(const Job& job);

Chip job_chip(const Job& job);

}  // namespace vesk
