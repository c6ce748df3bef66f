#include "core/rollback/test_pause.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef VESK_TEST_HOOKS

namespace vesk::rollback {

namespace {

void pause_for(const char* variable) {
    const char* text = std::getenv(variable);
    if (!text) return;
    long delay_ms = 0;
    std::from_chars(text, text + std::strlen(text), delay_ms);
    if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
}

}  // namespace

void pause_between_files() { pause_for("VESK_TEST_FILE_DELAY_MS"); }

void pause_before_read_back() { pause_for("VESK_TEST_READ_BACK_DELAY_MS"); }

}  // namespace vesk::rollback

#endif
