/*
 * Sleeps the calling thread for a delay read from the environment anew at each call.
 */
#include "core/rollback/test_pause.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef VESK_TEST_HOOKS

namespace vesk::rollback {

void pause_between_files() {
    const char* text = std::getenv("VESK_TEST_FILE_DELAY_MS");
    if (!text) return;
    long delay_ms = 0;
    // Text without a leading number, or one too large, leaves 0 and so no pause; "50ms" gives 50.
    std::from_chars(text, text + std::strlen(text), delay_ms);
    if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
}

}  // namespace vesk::rollback

#endif
