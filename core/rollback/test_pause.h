#pragma once
// A pause after each file of a run or an undo, for tests that must act while one is under way
// (a second run, a drive filling up, a kill at a chosen moment): VESK_TEST_FILE_DELAY_MS holds
// the milliseconds. Unset in normal use, when this costs one look-up per file.
namespace vesk::rollback {

void pause_between_files();

// The same before a copy is read back from its drive (VESK_TEST_READ_BACK_DELAY_MS), for tests
// that change the copy's bytes on the drive behind the page cache, as a failing drive would.
void pause_before_read_back();

}  // namespace vesk::rollback
