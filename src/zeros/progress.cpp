// The progress reports of find_zeros (progress.h).
#include "progress.h"

namespace vq {
namespace detail {

namespace {

// The scope alive on this thread, or null.  A plain pointer: no
// destructor runs at thread exit.
thread_local progressscope *current = nullptr;

// Hands the scope's report, with converged and sweeps brought up to date,
// to its function.
void tell(progressscope &s, int k, int moving, int points)
{
    s.last.sweeps = s.ended + k;
    s.last.converged = s.origin + points - moving;
    s.fn(s.last, s.context);
}

} // namespace

progressscope::progressscope(const options &opt, int degree, int origin)
    : fn(opt.progress), context(opt.progress_context), origin(origin), ended(0),
      outer(current)
{
    last.degree = degree;
    last.converged = origin;
    current = this;
}

progressscope::~progressscope()
{
    current = outer;
}

bool reporting()
{
    return current && current->fn;
}

void stagebegins(const char *stage)
{
    if (!reporting())
        return;
    progressscope &s = *current;
    s.last.stage = stage;
    s.last.step++;
    s.fn(s.last, s.context);
}

void sweepsbegin(const char *stage)
{
    if (!reporting())
        return;
    current->last.stage = stage;
    current->last.step++;
}

void sweepsat(int k, int moving, int points)
{
    if (reporting())
        tell(*current, k, moving, points);
}

void sweepsend(int k, int moving, int points)
{
    if (!reporting())
        return;
    tell(*current, k, moving, points);
    current->ended += k;
}

} // namespace detail
} // namespace vq
