// The progress reports of find_zeros (options::progress): the stages and
// the sweeps of one call, handed to the caller's function on the thread
// that made the call.  A stage reports from that thread only, between the
// pieces of work it splits over other threads, so the function is never
// called from two threads at once.  Reporting reads the state of the
// points and changes none of it: the bits are the same with or without it.
#ifndef VQ_PROGRESS_H
#define VQ_PROGRESS_H

#include <velquorin/zeros.h>

namespace vq {
namespace detail {

// The stage names the reports give (progress_report::stage).
constexpr const char *STAGESTARTS = "starting points";
constexpr const char *STAGEFIRST = "first sweeps";
constexpr const char *STAGEFALLBACK = "fall-back sweeps";
constexpr const char *STAGEFOLDED = "folded sweeps";
constexpr const char *STAGERADII = "radii";
constexpr const char *STAGECLUSTERS = "clusters";
constexpr const char *STAGEACCURACY = "accuracy";
constexpr const char *STAGECLUSTERDISKS = "cluster disks";
constexpr const char *STAGEREGION = "realness and region";
constexpr const char *STAGEORDER = "order";

// progressscope: while one lives on a thread, the stages of the find_zeros
// call on that thread report to opt.progress (to nothing when it is null,
// so that a find_zeros called from inside a progress function reports
// nothing to the outer one); the scope it replaced is back when it ends.
//   [in] degree  the polynomial's degree
//   [in] origin  its zeros at the origin, counted converged from the start
class progressscope {
public:
    progressscope(const options &opt, int degree, int origin);
    ~progressscope();
    progressscope(const progressscope &) = delete;
    progressscope &operator=(const progressscope &) = delete;

    progress_function fn;
    void *context;
    progress_report last; // the last report made (or the first to be made)
    int origin;
    int ended;            // sweeps of the runs that have ended
    progressscope *outer;
};

// reporting: whether the reports of this thread go to a function (the
// stages count what they report only then).
bool reporting();

// stagebegins: a stage other than sweeps begins (one report).
void stagebegins(const char *stage);

// The runs of sweeps (sweep.cpp): sweepsbegin as a run named stage begins
// (no report); sweepsat before each sweep, k sweeps of the run made, and
// sweepsend when it ends after k sweeps (one report each).  moving: of the
// points zeros whose points still move (an upper member of a pair counts
// its conjugate too), of points, the run's degree.
void sweepsbegin(const char *stage);
void sweepsat(int k, int moving, int points);
void sweepsend(int k, int moving, int points);

} // namespace detail
} // namespace vq

#endif
