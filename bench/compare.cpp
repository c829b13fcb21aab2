// compare: solves the benchmark corpus with velquorin and with each other
// root finder that was found when bench/ was configured, interleaved in one
// process, and writes time and accuracy per polynomial and finder.
//
//     compare --corpus FILE --refs FILE --out FILE
//             [--rounds R] [--target-ms T] [--max-seconds S]
//             [--max-degree D] [--only A,B,...] [--give-up S]
//             [--names P,Q,...]
//
// For each polynomial, every finder first solves it once (that result is the
// one whose accuracy is measured, and its time sets a batch size: as many
// calls as take about T ms, at least one).  Then come R rounds; in each,
// every finder runs one batch, the order of the finders turning by one from
// round to round.  A finder's time is the median over the rounds of the time
// per call of its batch, so that all finders see the same load of a shared
// machine.  A finder whose first call took t > S / R seconds (S = 4 by
// default) takes part in only floor(S / t) rounds, and in none when t > S:
// then the time of its first call is the one reported.  A finder whose
// first call on a polynomial took longer than --give-up seconds (60 by
// default) is not run on the polynomials of that family that follow, whose
// degree is the same or larger; a line on stderr says so.  Finders that take real coefficients only get only the real
// polynomials.  --max-degree skips the larger polynomials; --only keeps the
// finders named (velquorin always runs); --names keeps the polynomials
// named.  Standard output is a null sink during the calls (velquorin
// echoes its coefficients there).
//
// Output: a tab-separated table with the header line
//     name family degree real solver count seconds relerr backerr
// (count: zeros delivered; seconds: median time per call; relerr: largest
// relative error against the reference zeros; backerr: largest backward
// error, see accuracy.h).  Progress and the finders skipped go to stderr.
#include "accuracy.h"
#include "corpus.h"
#include "solvers.h"

#include <velquorin/velquorin.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

int solvevelquorin(const double *cr, const double *ci, int n, double *zr, double *zi)
{
    int k = velquorin(cr, ci, n, zr, zi);
    return k < 0 ? 0 : k;
}

namespace {

// The finders.  velquorin comes first: the others' times are reported as
// ratios to its time.  A new finder is one more entry here.
const solverentry SOLVERS[] = {
    {"velquorin", solvevelquorin, true},
    {"find_zeros", solvefrontend, true},  // the front end, polished zeros
    {"plain Aberth", solveplainaberth, true}, // yardstick: plain double, no radii
#ifdef VQBENCH_HAVE_EIGEN
    {"Eigen", solveeigen, true},
#endif
#ifdef VQBENCH_HAVE_GSL
    {"GSL", solvegsl, false},
#endif
#ifdef VQBENCH_HAVE_MPSOLVE
    // MPSolve 3.2.1 as Debian ships it reads uninitialised memory when it
    // switches phase (valgrind: mps_secular_switch_phase), so that it may stop
    // the process with SIGFPE, or hang, depending on what the heap held.
    {"MPSolve", solvempsolve, true, true},
#endif
#ifdef VQBENCH_HAVE_PARI
    {"PARI", solvepari, true},
#endif
#ifdef VQBENCH_HAVE_ARB
    {"Arb", solvearb, true},
#endif
};

// The optional finders that were not found at configure time.
const char *const MISSING[] = {
#ifndef VQBENCH_HAVE_EIGEN
    "Eigen PolynomialSolver (libeigen3-dev)",
#endif
#ifndef VQBENCH_HAVE_GSL
    "GSL gsl_poly_complex_solve (libgsl-dev)",
#endif
#ifndef VQBENCH_HAVE_MPSOLVE
    "MPSolve (libmps-dev)",
#endif
#ifndef VQBENCH_HAVE_PARI
    "PARI polroots (libpari-dev)",
#endif
#ifndef VQBENCH_HAVE_ARB
    "Arb acb_poly_find_roots (libflint-arb-dev)",
#endif
    nullptr,
};

struct options {
    std::string corpus, refs, out;
    int rounds = 5;
    double targetms = 20;
    double maxseconds = 4;
    double giveup = 60;
    int maxdegree = 1 << 30;
    std::string only;  // comma-separated finders, empty for all
    std::string names; // comma-separated polynomials, empty for all
};

// Whether name is in the comma-separated list (an empty list holds all).
bool inlist(const std::string &list, const std::string &name)
{
    return list.empty() || ("," + list + ",").find("," + name + ",") != std::string::npos;
}

bool selected(const options &o, const char *name)
{
    return std::strcmp(name, "velquorin") == 0 || inlist(o.only, name);
}

int usage()
{
    std::fprintf(stderr, "usage: compare --corpus FILE --refs FILE --out FILE "
                         "[--rounds R] [--target-ms T] [--max-seconds S] [--max-degree D] "
                         "[--only A,B,...] [--give-up S] [--names P,Q,...]\n");
    return 2;
}

int parse(int argc, char **argv, options &o)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (i + 1 >= argc)
            return 1;
        const char *v = argv[++i];
        if (a == "--corpus")
            o.corpus = v;
        else if (a == "--refs")
            o.refs = v;
        else if (a == "--out")
            o.out = v;
        else if (a == "--rounds")
            o.rounds = std::atoi(v);
        else if (a == "--target-ms")
            o.targetms = std::atof(v);
        else if (a == "--max-seconds")
            o.maxseconds = std::atof(v);
        else if (a == "--give-up")
            o.giveup = std::atof(v);
        else if (a == "--max-degree")
            o.maxdegree = std::atoi(v);
        else if (a == "--only")
            o.only = v;
        else if (a == "--names")
            o.names = v;
        else
            return 1;
    }
    return o.corpus.empty() || o.refs.empty() || o.out.empty() || o.rounds < 1 ||
           !(o.targetms >= 0);
}

double now()
{
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// Runs `calls` calls of s on p; sets count (that of the last call) and
// seconds (per call).  An isolated finder makes each call in a child process
// of its own, which times the call alone; the fork is not counted.  These
// children are forked by a helper process (the "zygote") that was itself
// forked before any finder ran, so that no finder ever sees what another
// left in the heap.  Returns 0, or 1 when such a child died or took longer
// than CHILDLIMIT seconds (count is then 0).
constexpr int CHILDLIMIT = 120;

int askzygote(const solverentry &s, const benchpoly &p, std::vector<double> &zr,
              std::vector<double> &zi, int &count, double &seconds);

int runbatch(const solverentry &s, const benchpoly &p, int calls, std::vector<double> &zr,
             std::vector<double> &zi, int &count, double &seconds)
{
    int n = p.degree;
    if (s.isolated) {
        double sum = 0;
        for (int c = 0; c < calls; c++) {
            if (askzygote(s, p, zr, zi, count, seconds))
                return 1;
            sum += seconds;
        }
        seconds = sum / calls;
        return 0;
    }
    std::streambuf *saved = std::cout.rdbuf(nullptr);
    double t0 = now();
    for (int c = 0; c < calls; c++)
        count = s.solve(p.cr.data(), p.ci.data(), n, zr.data(), zi.data());
    seconds = (now() - t0) / calls;
    std::cout.rdbuf(saved);
    std::cout.clear();
    return 0;
}

int runisolated(const solverentry &s, const benchpoly &p, std::vector<double> &zr,
                std::vector<double> &zi, int &count, double &seconds)
{
    int n = p.degree;
    int fd[2];
    if (pipe(fd) != 0)
        return 1;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fd[0]);
        close(fd[1]);
        return 1;
    }
    if (pid == 0) { // the child: solve, send count, time and zeros, leave
        close(fd[0]);
        double t0 = now();
        count = s.solve(p.cr.data(), p.ci.data(), n, zr.data(), zi.data());
        seconds = now() - t0;
        std::vector<double> msg{static_cast<double>(count), seconds};
        msg.insert(msg.end(), zr.begin(), zr.end());
        msg.insert(msg.end(), zi.begin(), zi.end());
        const char *b = reinterpret_cast<const char *>(msg.data());
        size_t left = msg.size() * sizeof(double);
        while (left > 0) {
            ssize_t w = write(fd[1], b, left);
            if (w <= 0)
                _exit(1);
            b += w;
            left -= static_cast<size_t>(w);
        }
        _exit(0);
    }
    close(fd[1]);
    std::vector<double> msg(2 + 2 * static_cast<size_t>(n));
    char *b = reinterpret_cast<char *>(msg.data());
    size_t want = msg.size() * sizeof(double), got = 0;
    double deadline = now() + CHILDLIMIT;
    while (got < want) {
        struct pollfd pf = {fd[0], POLLIN, 0};
        int left = static_cast<int>((deadline - now()) * 1000);
        if (left <= 0 || poll(&pf, 1, left) <= 0)
            break;
        ssize_t r = read(fd[0], b + got, want - got);
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    close(fd[0]);
    if (got < want)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    count = 0;
    if (got < want || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s on %s: %s\n", s.name, p.name.c_str(),
                     got < want && !WIFSIGNALED(status) ? "no answer" : "child process died");
        return 1;
    }
    count = static_cast<int>(msg[0]);
    seconds = msg[1];
    std::copy(msg.begin() + 2, msg.begin() + 2 + n, zr.begin());
    std::copy(msg.begin() + 2 + n, msg.end(), zi.begin());
    return 0;
}


// Reads or writes exactly len bytes; returns 0, or 1 on end of file or error.
int readall(int fd, void *buf, size_t len)
{
    char *b = static_cast<char *>(buf);
    while (len > 0) {
        ssize_t r = read(fd, b, len);
        if (r <= 0)
            return 1;
        b += r;
        len -= static_cast<size_t>(r);
    }
    return 0;
}

int writeall(int fd, const void *buf, size_t len)
{
    const char *b = static_cast<const char *>(buf);
    while (len > 0) {
        ssize_t w = write(fd, b, len);
        if (w <= 0)
            return 1;
        b += w;
        len -= static_cast<size_t>(w);
    }
    return 0;
}

// The zygote: the corpus and its two pipes, set by startzygote().
const std::vector<benchpoly> *zcorpus = nullptr;
int ztochild = -1, zfromchild = -1;

// Serves requests (finder index, polynomial index) until its input closes:
// each is one call in a fresh child, answered with rc, count, seconds and
// the zeros.
[[noreturn]] void zygote(int in, int out)
{
    int req[2];
    while (readall(in, req, sizeof req) == 0) {
        const benchpoly &p = (*zcorpus)[req[1]];
        std::vector<double> zr(p.degree), zi(p.degree);
        int count = 0;
        double seconds = 0;
        double rc = runisolated(SOLVERS[req[0]], p, zr, zi, count, seconds);
        double head[3] = {rc, static_cast<double>(count), seconds};
        if (writeall(out, head, sizeof head) ||
            writeall(out, zr.data(), zr.size() * sizeof(double)) ||
            writeall(out, zi.data(), zi.size() * sizeof(double)))
            break;
    }
    _exit(0);
}

// Forks the zygote; returns 0, or 1 when that fails.
int startzygote(const std::vector<benchpoly> &corpus)
{
    zcorpus = &corpus;
    int a[2], b[2];
    if (pipe(a) != 0)
        return 1;
    if (pipe(b) != 0)
        return 1;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        close(a[1]);
        close(b[0]);
        zygote(a[0], b[1]);
    }
    close(a[0]);
    close(b[1]);
    ztochild = a[1];
    zfromchild = b[0];
    return 0;
}

int askzygote(const solverentry &s, const benchpoly &p, std::vector<double> &zr,
              std::vector<double> &zi, int &count, double &seconds)
{
    count = 0;
    if (ztochild < 0)
        return 1;
    int req[2] = {static_cast<int>(&s - SOLVERS), static_cast<int>(&p - zcorpus->data())};
    double head[3];
    if (writeall(ztochild, req, sizeof req) || readall(zfromchild, head, sizeof head) ||
        readall(zfromchild, zr.data(), zr.size() * sizeof(double)) ||
        readall(zfromchild, zi.data(), zi.size() * sizeof(double)))
        return 1;
    count = static_cast<int>(head[1]);
    seconds = head[2];
    return head[0] != 0;
}

} // namespace

int main(int argc, char **argv)
{
    options o;
    if (parse(argc, argv, o))
        return usage();
    // MPSolve spreads its work over every core unless told otherwise; every
    // finder here runs on one thread.
    setenv("MPS_JOBS", "1", 1);

    std::vector<benchpoly> corpus, refs;
    if (readblocks(o.corpus, false, corpus) || readblocks(o.refs, true, refs))
        return 1;
    for (const solverentry &s : SOLVERS)
        if (s.isolated && ztochild < 0 && startzygote(corpus)) {
            std::fprintf(stderr, "cannot start the helper process\n");
            return 1;
        }
    std::map<std::string, const benchpoly *> refof;
    for (const benchpoly &r : refs)
        refof[r.name] = &r;
    FILE *out = std::fopen(o.out.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", o.out.c_str());
        return 1;
    }
    for (int k = 0; MISSING[k]; k++)
        std::fprintf(stderr, "skipped: %s, not found when bench/ was configured\n", MISSING[k]);
    std::fprintf(out, "name\tfamily\tdegree\treal\tsolver\tcount\tseconds\trelerr\tbackerr\n");

    // family + finder -> the degree from which the finder is no longer run
    std::map<std::string, int> toolong;
    int rc = 0;
    for (const benchpoly &p : corpus) {
        if (p.degree > o.maxdegree || p.degree < 1 || !inlist(o.names, p.name))
            continue;
        auto ref = refof.find(p.name);
        if (ref == refof.end() || ref->second->degree != p.degree) {
            std::fprintf(stderr, "%s: no reference zeros\n", p.name.c_str());
            rc = 1;
            continue;
        }
        const benchpoly &r = *ref->second;
        std::vector<const solverentry *> use;
        for (const solverentry &s : SOLVERS)
            if ((s.complexinput || p.real) && selected(o, s.name)) {
                auto t = toolong.find(p.family + " " + s.name);
                if (t == toolong.end() || p.degree < t->second)
                    use.push_back(&s);
            }
        int m = static_cast<int>(use.size());
        std::vector<double> zr(p.degree), zi(p.degree);
        std::vector<int> batch(m), count(m);
        std::vector<double> relerr(m), backerr(m);
        std::vector<int> failed(m), rounds(m);
        std::vector<std::vector<double>> times(m);
        for (int s = 0; s < m; s++) {
            std::fill(zr.begin(), zr.end(), 0.0);
            std::fill(zi.begin(), zi.end(), 0.0);
            double t = 0;
            failed[s] = runbatch(*use[s], p, 1, zr, zi, count[s], t);
            batch[s] = std::max(1, static_cast<int>(o.targetms * 1e-3 / std::max(t, 1e-9)));
            rounds[s] = static_cast<int>(std::min<double>(o.rounds, std::floor(o.maxseconds / t)));
            if (rounds[s] == 0)
                times[s].push_back(t);
            if (t > o.giveup) {
                toolong[p.family + " " + use[s]->name] = p.degree;
                std::fprintf(stderr, "%s took %.0f s on %s: not run on the rest of %s from degree %d\n",
                             use[s]->name, t, p.name.c_str(), p.family.c_str(), p.degree);
            }
            relerr[s] = relerror(count[s], zr.data(), zi.data(), p.degree, r.lr.data(), r.li.data());
            backerr[s] = backerror(p.cr.data(), p.ci.data(), p.degree, count[s], zr.data(), zi.data());
        }
        for (int round = 0; round < o.rounds; round++)
            for (int j = 0; j < m; j++) {
                int s = (j + round) % m;
                int c = 0;
                double t = 0;
                if (failed[s] || round >= rounds[s])
                    continue;
                if (runbatch(*use[s], p, batch[s], zr, zi, c, t) == 0)
                    times[s].push_back(t);
                else
                    failed[s] = 1;
            }
        for (int s = 0; s < m; s++) {
            // A finder that failed once counts as failed on this polynomial:
            // no time, no zeros.
            std::vector<double> &t = times[s];
            double med = NAN;
            if (failed[s]) {
                count[s] = 0;
                relerr[s] = backerr[s] = INFINITY;
            } else {
                std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
                med = t[t.size() / 2];
            }
            std::fprintf(out, "%s\t%s\t%d\t%d\t%s\t%d\t%.6e\t%.3e\t%.3e\n", p.name.c_str(),
                         p.family.c_str(), p.degree, p.real ? 1 : 0, use[s]->name, count[s], med,
                         relerr[s], backerr[s]);
        }
        std::fflush(out);
        std::fprintf(stderr, "%-22s", p.name.c_str());
        for (int s = 0; s < m; s++)
            std::fprintf(stderr, " %s %.2g", use[s]->name, failed[s] ? NAN : times[s][times[s].size() / 2]);
        std::fprintf(stderr, "\n");
    }
    std::fclose(out);
    if (ztochild >= 0) { // the zygote ends when its input closes
        close(ztochild);
        wait(nullptr);
    }
    return rc;
}
