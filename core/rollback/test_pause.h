#pragma once
// A pause after each file of a run or an undo, for tests that must act while one is under way
// (a second run, a drive filling up, a kill at a chosen moment): VESK_TEST_FILE_DELAY_MS holds
// the milliseconds. Built into test builds only (VESK_TEST_HOOKS); an installed program has no
// such pause and does not look at the variable.
namespace vesk::rollback {

// The same before a copy is read back from its drive (VESK_TEST_READ_BACK_DELAY_MS), for tests
// that change the copy's bytes on the drive behind the page cache, as a failing drive would.
#ifdef VESK_TEST_HOOKS
void pause_between_files();
void pause_before_read_back();
#else
inline void pause_between_files() {}
inline void pause_before_read_back() {}
#endif

}  // namespace vesk::rollback
