#pragma once
// A pause after each file of a run or an undo, for tests that must act while one is under way
// (a second run, a drive filling up, a kill at a chosen moment): VESK_TEST_FILE_DELAY_MS holds
// the milliseconds. Built into test builds only (VESK_TEST_HOOKS); an installed program has no
// such pause and does not look at the variable.
namespace vesk::rollback {

#ifdef VESK_TEST_HOOKS
void pause_between_files();
#else
inline void pause_between_files() {}
#endif

}  // namespace vesk::rollback
