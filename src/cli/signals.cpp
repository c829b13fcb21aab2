// The handlers of signals.h.  A handler does only what is safe in one: write
// of a string fixed at compile time, unlink of names complete before they
// were marked (atomic_file.cpp), then raise with the default action.
#include "signals.h"

#include "atomic_file.h"

#include <csignal>

#ifdef _WIN32
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace vqcli {

namespace {

// "\r", blanks over the longest line, "\r": a handler writes the first
// columns + 1 bytes of it, then the last one.
struct blank_line {
    char text[max_progress_columns + 2];
    constexpr blank_line() : text()
    {
        text[0] = '\r';
        for (std::size_t k = 1; k <= max_progress_columns; ++k)
            text[k] = ' ';
        text[max_progress_columns + 1] = '\r';
    }
};
constexpr blank_line blanks;

volatile std::sig_atomic_t progress_columns = 0;

void write_err(const char *data, std::size_t size)
{
#ifdef _WIN32
    (void)!_write(2, data, static_cast<unsigned>(size));
#else
    (void)!write(2, data, size);
#endif
}

extern "C" void end_on_signal(int sig)
{
    const std::size_t columns = static_cast<std::size_t>(progress_columns);
    if (columns > 0) {
        write_err(blanks.text, columns + 1);
        write_err(blanks.text + max_progress_columns + 1, 1);
    }
    remove_pending_files();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

const int watched[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

bool install()
{
    for (int s : watched) {
#ifndef _WIN32
        struct sigaction old;
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
#endif
        std::signal(s, end_on_signal);
    }
    return true;
}

} // namespace

void watch_signals()
{
    static const bool set = install();
    (void)set;
}

void set_progress_columns(std::size_t columns)
{
    progress_columns = static_cast<std::sig_atomic_t>(
        columns < max_progress_columns ? columns : max_progress_columns);
}

} // namespace vqcli
