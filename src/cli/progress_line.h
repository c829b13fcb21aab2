// The one progress line of vqroots on standard error, when that is a
// terminal: shown, rewritten in place and erased by whichever part of the
// run reports progress (several polynomials, one polynomial's sweeps, the
// precise component, a density picture).
#ifndef VQ_CLI_PROGRESS_LINE_H
#define VQ_CLI_PROGRESS_LINE_H

#include <string>

namespace vqcli {

// Shows text as the line: "\r" and the text cut to the terminal's width,
// blanks over what a longer line before it left.  The first call sets the
// signal handlers (signals.h), which erase the line if the run is ended.
// Safe from any thread.
void show_progress(std::string text);

// Erases the line, if one is shown: blanks over it and the cursor back at
// its start, so that what is written next starts a clean line.  Called
// before any output or message, and at the end.
void erase_progress();

} // namespace vqcli

#endif
