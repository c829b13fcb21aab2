// The progress reports of vq::find_zeros (options::progress): sane, monotone
// values from the calling thread only, the same bits with and without them,
// an exception from the function ending the call, and none from the batch.
#include <velquorin/zeros.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "polys.h"

namespace {

using cd = std::complex<double>;
using poly = std::vector<cd>;

// What a progress function saw.
struct seen {
    std::vector<vq::progress_report> reports;
    std::vector<std::string> stages; // the stage strings, copied
    std::thread::id caller = std::this_thread::get_id();
    bool otherthread = false, overlap = false;
    std::atomic<int> inside{0};
};

void record(const vq::progress_report &r, void *context)
{
    seen &s = *static_cast<seen *>(context);
    if (s.inside.fetch_add(1) != 0)
        s.overlap = true;
    if (std::this_thread::get_id() != s.caller)
        s.otherthread = true;
    s.reports.push_back(r);
    s.stages.emplace_back(r.stage);
    s.inside.fetch_sub(1);
}

poly randomcomplex(int n, unsigned seed)
{
    std::mt19937_64 g(seed);
    std::normal_distribution<double> d;
    poly p(static_cast<std::size_t>(n) + 1);
    for (cd &c : p)
        c = cd(d(g), d(g));
    return p;
}

poly randomreal(int n, unsigned seed)
{
    poly p = randomcomplex(n, seed);
    for (cd &c : p)
        c = c.real();
    return p;
}

// Every field of two results to the bit.
bool samebits(const vq::result &a, const vq::result &b)
{
    auto same = [](const auto &x, const auto &y) {
        return x.size() == y.size() &&
               (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
    };
    if (a.clusters.size() != b.clusters.size())
        return false;
    for (std::size_t k = 0; k < a.clusters.size(); k++)
        if (a.clusters[k].size != b.clusters[k].size ||
            std::memcmp(&a.clusters[k].centre, &b.clusters[k].centre, sizeof(cd)) != 0 ||
            std::memcmp(&a.clusters[k].radius, &b.clusters[k].radius, sizeof(double)) != 0)
            return false;
    return a.st == b.st && same(a.zeros, b.zeros) && same(a.radius, b.radius) &&
           same(a.cluster, b.cluster) && same(a.cluster_of, b.cluster_of) &&
           same(a.real, b.real) && same(a.in_region, b.in_region) &&
           a.region_inside == b.region_inside && a.region_undecided == b.region_undecided &&
           a.sweeps == b.sweeps && a.solver_found == b.solver_found;
}

struct progresscase {
    const char *name;
    poly p;
    unsigned threads;
};

std::vector<progresscase> cases()
{
    using testpolys::fromzeros;
    poly withorigin = fromzeros({cd(1, 1), cd(-2, 0.5), cd(0.25, -3)});
    withorigin.resize(withorigin.size() + 3); // times z^3
    return {
        {"complex, degree 60", randomcomplex(60, 1), 1},
        {"real, degree 41", randomreal(41, 2), 1},
        // The real path's retries: several runs of sweeps, the counts
        // taken up anew in each.
        {"real, multiple zeros", fromzeros({1, 1, 1, 1, -2, -2, -2, cd(0, 1), cd(0, -1)}), 1},
        {"zeros at the origin", withorigin, 1},
        {"only the origin", poly{1, 0, 0, 0, 0}, 1},
        // Jacobi sweeps split over threads, the circles' evaluation and
        // the multipole sums; the reports still come from this thread.
        {"complex, degree 2500, 4 threads", randomcomplex(2500, 3), 4},
        {"real, degree 1200, 4 threads", randomreal(1200, 4), 4},
    };
}

TEST(Progress, MonotoneFromTheCallingThreadAndTheSameBits)
{
    const std::set<std::string> names{"starting points", "first sweeps", "fall-back sweeps",
                                      "folded sweeps", "radii", "clusters", "accuracy",
                                      "cluster disks", "realness and region", "order"};
    for (const progresscase &c : cases()) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.p.size()) - 1;
        vq::options plain;
        plain.threads = c.threads;
        vq::options told = plain;
        seen s;
        told.progress = record;
        told.progress_context = &s;
        const vq::result a = vq::find_zeros(c.p, plain);
        const vq::result b = vq::find_zeros(c.p, told);
        EXPECT_TRUE(samebits(a, b));
        EXPECT_FALSE(s.otherthread);
        EXPECT_FALSE(s.overlap);
        ASSERT_FALSE(s.reports.empty());
        int sweepreports = 0;
        for (std::size_t k = 0; k < s.reports.size(); k++) {
            const vq::progress_report &r = s.reports[k];
            EXPECT_EQ(names.count(s.stages[k]), 1u) << s.stages[k];
            EXPECT_EQ(r.degree, n);
            EXPECT_GE(r.converged, 0);
            EXPECT_LE(r.converged, n);
            EXPECT_GE(r.step, 1);
            sweepreports += s.stages[k].find("sweeps") != std::string::npos;
            if (k == 0)
                continue;
            const vq::progress_report &q = s.reports[k - 1];
            EXPECT_GE(r.step, q.step);
            EXPECT_GE(r.sweeps, q.sweeps);
            if (r.step == q.step) {
                EXPECT_EQ(s.stages[k], s.stages[k - 1]);
                EXPECT_GE(r.converged, q.converged);
            }
        }
        // The sweeps counted to the end, and every stage that ran told.
        EXPECT_EQ(s.reports.back().sweeps, b.sweeps);
        EXPECT_EQ(s.stages.back(), "order");
        EXPECT_EQ(s.stages.front(), n > 4 || c.p.back() != 0.0 ? "starting points" : "clusters");
        EXPECT_EQ(sweepreports > 0, b.sweeps > 0);
        // At the zeros at the origin the count starts.
        const int origin = c.p.back() == 0.0 ? 3 : 0;
        if (n > 4) {
            EXPECT_EQ(s.reports.front().converged, origin);
        }
    }
}

// A run of sweeps reports its start and its end: the last report of a
// step of the complex path's first sweeps has every zero converged once
// every point stopped within the budget.
TEST(Progress, SweepsCountToTheDegree)
{
    seen s;
    vq::options o;
    o.progress = record;
    o.progress_context = &s;
    const poly p = randomcomplex(200, 5);
    const vq::result r = vq::find_zeros(p, o);
    ASSERT_EQ(r.st, vq::status::verified);
    int first = -1, last = -1;
    for (std::size_t k = 0; k < s.reports.size(); k++)
        if (s.stages[k] == "first sweeps") {
            if (first < 0)
                first = static_cast<int>(k);
            last = static_cast<int>(k);
        }
    ASSERT_GE(first, 0);
    EXPECT_EQ(s.reports[first].converged, 0);
    EXPECT_EQ(s.reports[first].sweeps, 0);
    EXPECT_EQ(s.reports[last].converged, 200);
    // One report before each sweep and one at the end.
    EXPECT_EQ(last - first, s.reports[last].sweeps);
}

// The fall-back sweeps take up only the points the first sweeps left
// moving: their first report counts converged what the first sweeps' last
// one did (they took every point up again, and swept it, before).
TEST(Progress, FallbackStartsFromTheFirstSweepsStates)
{
    seen s;
    vq::options o;
    o.max_sweeps = 7;
    o.progress = record;
    o.progress_context = &s;
    const vq::result r = vq::find_zeros(randomcomplex(80, 9), o);
    int lastfirst = -1, firstfallback = -1;
    for (std::size_t k = 0; k < s.reports.size(); k++) {
        if (s.stages[k] == "first sweeps")
            lastfirst = static_cast<int>(k);
        if (s.stages[k] == "fall-back sweeps" && firstfallback < 0)
            firstfallback = static_cast<int>(k);
    }
    ASSERT_GE(lastfirst, 0);
    ASSERT_GT(firstfallback, lastfirst);
    EXPECT_GT(s.reports[lastfirst].converged, 0);
    EXPECT_LT(s.reports[lastfirst].converged, 80);
    EXPECT_EQ(s.reports[firstfallback].converged, s.reports[lastfirst].converged);
    EXPECT_EQ(r.st, vq::status::verified);
}

void stopper(const vq::progress_report &r, void *context)
{
    ++*static_cast<int *>(context);
    if (r.sweeps >= 2)
        throw std::runtime_error("stop");
}

// A function that calls find_zeros itself (with no progress of its own)
// at every report: the inner calls report nothing, and the outer call's
// reports go on to its end.
void nested(const vq::progress_report &r, void *context)
{
    record(r, context);
    const vq::result inner = vq::find_zeros(randomcomplex(12, 7));
    if (inner.st != vq::status::verified)
        throw std::logic_error("inner call failed");
}

// An exception from the function ends the call; the scope it ran in is
// gone with it, so that later calls on the thread report nothing to it and
// give the same bits.  A function may call find_zeros itself.
TEST(Progress, ExceptionEndsTheCallAndNothingStays)
{
    {
        seen s;
        vq::options o;
        o.progress = nested;
        o.progress_context = &s;
        const poly p = randomreal(50, 8);
        const vq::result r = vq::find_zeros(p, o);
        ASSERT_FALSE(s.reports.empty());
        EXPECT_EQ(s.stages.back(), "order");
        EXPECT_EQ(s.reports.back().degree, 50);
        EXPECT_EQ(s.reports.back().sweeps, r.sweeps);
        EXPECT_TRUE(samebits(r, vq::find_zeros(p)));
    }
    const poly p = randomreal(300, 6);
    const vq::result before = vq::find_zeros(p);
    int calls = 0;
    vq::options o;
    o.progress = stopper;
    o.progress_context = &calls;
    EXPECT_THROW(vq::find_zeros(p, o), std::runtime_error);
    const int made = calls;
    EXPECT_GT(made, 0);
    const vq::result after = vq::find_zeros(p);
    EXPECT_EQ(calls, made);
    EXPECT_TRUE(samebits(before, after));
}

// Several threads at once would call the function: the batch never does,
// and its rows are the same bits as without it.
TEST(Progress, BatchNeverCalls)
{
    std::vector<poly> polys;
    for (unsigned k = 0; k < 40; k++)
        polys.push_back(k % 2 ? randomreal(30 + k, k) : randomcomplex(30 + k, k));
    seen s;
    vq::options o;
    o.threads = 4;
    const std::vector<vq::result> a = vq::find_zeros_batch(polys, o);
    o.progress = record;
    o.progress_context = &s;
    const std::vector<vq::result> b = vq::find_zeros_batch(polys, o);
    std::vector<cd> rows;
    for (int k = 0; k < 8; k++) {
        const poly q = randomcomplex(20, 100 + k);
        rows.insert(rows.end(), q.begin(), q.end());
    }
    vq::batch_result out;
    vq::find_zeros_batch(rows.data(), 8, 21, out, o);
    EXPECT_TRUE(s.reports.empty());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); k++)
        EXPECT_TRUE(samebits(a[k], b[k])) << k;
}

} // namespace
