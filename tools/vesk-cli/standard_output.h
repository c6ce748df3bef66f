#pragma once
// Everything vesk-cli prints on standard output goes through here, so that a failed write is
// never lost: a script reading a truncated document (a full disk, a closed descriptor) must see
// the command fail, not succeed. The first failure is kept; later writes are skipped, since the
// document can no longer be whole.
//
//   write_out(text);
//   return finish_output(status);   // in main: flushes and closes standard output
//
// A broken pipe is not a failure to report: SIGPIPE ends the process silently (status 141), as
// for any filter whose reader went away.
#include <string_view>

namespace vesk::cli {

// Writes the bytes to standard output (buffered); remembers the error of the first write that fails.
void write_out(std::string_view text);

// Sends what is buffered on its way now (a stream whose next part has to wait for its input);
// a failure is remembered like a failed write.
void flush_out();

// Flushes and closes standard output. When any write, the flush or the close failed, prints
// "vesk-cli: write error: <reason>" on standard error and returns 1; otherwise `status`.
int finish_output(int status);

}  // namespace vesk::cli
