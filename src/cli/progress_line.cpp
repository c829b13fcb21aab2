// show_progress and erase_progress, with the width of what is on the screen
// kept here and handed to the signal handlers.
#include "progress_line.h"

#include "signals.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#ifdef _WIN32
#include <io.h>
#define fileno _fileno
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace vqcli {

namespace {

std::mutex line_lock;
std::size_t shown = 0; // columns of the line on the screen, 0 for none

// The terminal's width less one (a line that fills it wraps on some
// terminals), or 79 where it cannot be asked.
std::size_t columns()
{
#ifndef _WIN32
    struct winsize w;
    if (ioctl(fileno(stderr), TIOCGWINSZ, &w) == 0 && w.ws_col > 1)
        return std::size_t(w.ws_col) - 1;
#endif
    return 79;
}

} // namespace

void show_progress(std::string text)
{
    watch_signals();
    std::lock_guard<std::mutex> lock(line_lock);
    const std::size_t room = std::min(columns(), max_progress_columns);
    if (text.size() > room)
        text.resize(room);
    const std::size_t len = std::max<std::size_t>(text.size(), 1);
    text.resize(std::max(len, shown), ' ');
    // The handlers blank out all that will be on the screen, even if a
    // signal comes while it is written.
    set_progress_columns(text.size());
    std::fprintf(stderr, "\r%s", text.c_str());
    std::fflush(stderr);
    shown = len;
}

void erase_progress()
{
    std::lock_guard<std::mutex> lock(line_lock);
    if (shown == 0)
        return;
    std::fprintf(stderr, "\r%s\r", std::string(shown, ' ').c_str());
    std::fflush(stderr);
    shown = 0;
    set_progress_columns(0);
}

} // namespace vqcli
