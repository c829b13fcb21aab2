// How vqroots ends on SIGINT, SIGTERM or SIGHUP: its progress line erased
// from the terminal, the temporaries of its outputs removed, then the
// default action of the signal (so the exit status says which signal).
#ifndef VQ_CLI_SIGNALS_H
#define VQ_CLI_SIGNALS_H

#include <cstddef>

namespace vqcli {

// Sets the handlers, once for the run (later calls do nothing; safe from
// any thread).  A signal the run was started with ignored (nohup) stays
// ignored.
void watch_signals();

// The columns of the progress line on standard error, 0 when none is shown:
// what a handler blanks out before the program ends.  Set before the line
// is written (a handler then blanks at least what is on the screen).
void set_progress_columns(std::size_t columns);

// The most columns a handler blanks out; longer lines are cut to it.
constexpr std::size_t max_progress_columns = 1024;

} // namespace vqcli

#endif
