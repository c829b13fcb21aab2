// vqroots: the zeros of polynomials given on the command line, in files or
// on standard input, each with a proven error radius.
//
// Exit statuses (docs/vqroots.md):
//   0  success (also --help and --version; unverified zeros are no error)
//   1  bad input: a message on standard error per input, nothing written
//   2  usage: bad options, or no input with a terminal on standard input
//   3  an input could not be read, the output could not be written, or
//      memory ran out
#include "atomic_file.h"
#include "output.h"
#include "progress_line.h"
#include "readers.h"

#include <velquorin/version.h>
#include <velquorin/zeros.h>
#if VQROOTS_HAVE_PRECISE
#include "bignum_memory.h"
#include "precise_output.h"
#include <velquorin/precise.h>
#endif
#if VQROOTS_HAVE_PNG
#include "density.h"
#include "ensemble.h"
#endif

#include <CLI/CLI.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

enum exit_status : int { exit_ok = 0, exit_bad_input = 1, exit_usage = 2, exit_io = 3 };

using vqcli::max_reported_errors;
using vqcli::progress_delay;
using vqcli::progress_period;

const char *program = "vqroots";

// One line on standard error, "vqroots: text", with the bytes that could
// drive a terminal (controls, invalid UTF-8) written as \xNN; the progress
// line is erased first.
void message(const std::string &text)
{
    vqcli::erase_progress();
    std::fprintf(stderr, "%s: %s\n", program, vqcli::printable(text).c_str());
}

// The message for a bad input: "FILE:LINE:COL: what", and for an
// expression the expression with a caret under the column.
void report(const vqcli::input_error &e, const std::map<std::string, std::string> &expressions)
{
    const auto expr = expressions.find(e.source);
    if (expr != expressions.end()) {
        message(e.source + ":" + std::to_string(e.column) + ": " + e.what());
        // The caret under the column as the escaped text shows it, one
        // place per character.
        const std::size_t before = std::min(std::size_t(e.column > 0 ? e.column - 1 : 0),
                                            expr->second.size());
        const std::string shown = vqcli::printable(expr->second.substr(0, before));
        std::size_t places = 0;
        for (char c : shown)
            places += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        std::fprintf(stderr, "  %s\n  %s^\n", vqcli::printable(expr->second).c_str(),
                     std::string(places, ' ').c_str());
        return;
    }
    message(e.source + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " +
            e.what());
}

// The whole content of a file, or of standard input for "-", at most
// budget bytes (what the run may still read); the budget is spent.
bool read_all(const std::string &name, std::string &text, std::size_t &budget,
              std::string &error)
{
    std::FILE *f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!f) {
        error = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    char buf[1 << 16];
    std::size_t n;
    bool over = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (n > budget) {
            over = true;
            break;
        }
        budget -= n;
        text.append(buf, n);
        // No input form holds a NUL byte: the reader reports the first, and
        // what follows it (all of /dev/zero) need not be read.
        if (std::memchr(buf, 0, n))
            break;
    }
    const bool failed = !over && std::ferror(f) != 0;
    const int err = errno;
    if (f != stdin)
        std::fclose(f);
    const std::string what = name == "-" ? std::string("standard input") : name;
    if (over) {
        error = "cannot read " + what + ": the input passes the limit of " +
                std::to_string(text.size() + budget) +
                " bytes left for it (raise it with --max-input)";
        return false;
    }
    if (failed) {
        error = "cannot read " + what + ": " + std::strerror(err);
        return false;
    }
    return true;
}

// The layout of a file: as asked, else from a name ending in .csv, .json or
// .pol, else from the text (read_input).
vqcli::layout layout_for(const std::string &file, vqcli::layout asked)
{
    auto ends = [&](const char *suffix) {
        const std::size_t n = std::strlen(suffix);
        if (file.size() < n)
            return false;
        for (std::size_t k = 0; k < n; ++k) {
            char c = file[file.size() - n + k];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != suffix[k])
                return false;
        }
        return true;
    };
    if (asked != vqcli::layout::automatic)
        return asked;
    if (ends(".csv"))
        return vqcli::layout::csv;
    if (ends(".json"))
        return vqcli::layout::json;
    if (ends(".pol"))
        return vqcli::layout::pol;
    return asked;
}

// The most digits printed from a double: 17 carry every double exactly;
// more digits come from the precise component.
constexpr int double_digits = 17;
// Digits of the zeros with --exact when --digits is not given.
constexpr int exact_default_digits = 30;
// The most digits the precise component is asked for.
constexpr int max_precise_digits = 100000;

#if VQROOTS_HAVE_PRECISE
constexpr bool have_precise = true;
#else
constexpr bool have_precise = false;
#endif

// Runs work(k) for k = 0 .. count - 1 over threads (the calling thread among
// them), each k on one thread; the first exception of any call (a failed
// allocation) is thrown again here once every thread has stopped.  Used for
// the precise component, which has no batch call of its own.
template <class Work> void parallel_for(std::size_t count, unsigned threads, Work work)
{
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex m;
    auto worker = [&]() {
        try {
            for (std::size_t k; (k = next.fetch_add(1)) < count;)
                work(k);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m);
            if (!failure)
                failure = std::current_exception();
            next.store(count);
        }
    };
    threads = unsigned(std::min<std::size_t>(threads, count));
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(worker);
        } catch (const std::exception &) {
            break; // fewer threads do the work
        }
    }
    worker();
    for (auto &t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

// "vqroots: solved K of N polynomials" on standard error, once the solving
// has taken progress_delay, then at most every progress_period while it is
// shown (at once after clear); nothing for a single polynomial (sweep_line
// shows its progress instead).  clear erases it before output is written,
// end at the end.
class progress_line {
public:
    progress_line(bool on, std::size_t total) : on_(on && total > 1), total_(total) {}
    ~progress_line() { end(); }
    progress_line(const progress_line &) = delete;
    progress_line &operator=(const progress_line &) = delete;
    void update(std::size_t done)
    {
        if (!on_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now < start_ + progress_delay || (shown_ && now < last_ + progress_period))
            return;
        vqcli::show_progress(std::string(program) + ": solved " + std::to_string(done) + " of " +
                             std::to_string(total_) + " polynomials");
        shown_ = true;
        last_ = now;
    }
    void clear()
    {
        if (shown_)
            vqcli::erase_progress();
        shown_ = false;
    }
    void end() { clear(); }

private:
    bool on_;
    std::size_t total_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_;
};

// For a single polynomial solved in double precision: the progress reports
// of find_zeros as one line on standard error, "vqroots: STAGE, S sweeps, C
// of N zeros converged", once the call has taken progress_delay, then at
// most every progress_period (a report comes between sweeps, never inside
// one); cut to the terminal's width, so that it stays one line, and erased
// when the call ends.  Nothing when off.
class sweep_line {
public:
    explicit sweep_line(bool on) : on_(on) {}
    ~sweep_line() { end(); }
    sweep_line(const sweep_line &) = delete;
    sweep_line &operator=(const sweep_line &) = delete;

    // The options that make find_zeros report to this line.
    void attach(vq::options &opt)
    {
        if (!on_)
            return;
        opt.progress = [](const vq::progress_report &r, void *self) {
            static_cast<sweep_line *>(self)->show(r);
        };
        opt.progress_context = this;
    }
    // Erases the line, if shown.
    void end()
    {
        if (!shown_)
            return;
        vqcli::erase_progress();
        shown_ = false;
    }

private:
    void show(const vq::progress_report &r)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now < start_ + progress_delay || (shown_ && now < last_ + progress_period))
            return;
        vqcli::show_progress(std::string(program) + ": " + r.stage + ", " +
                             std::to_string(r.sweeps) + " sweeps, " + std::to_string(r.converged) +
                             " of " + std::to_string(r.degree) + " zeros converged");
        shown_ = true;
        last_ = now;
    }

    bool on_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_;
};

#if VQROOTS_HAVE_PRECISE
// While the precise component solves polynomials first .. first + count - 1:
// once that has taken progress_delay, then every progress_period, a line on
// standard error (when on) with the polynomials solved, the zeros proven so
// far in the group and the highest precision reached, which the component
// reports as it goes (steps, one record per polynomial); so a single long
// polynomial shows how far it has got.  The line is erased when the group
// ends, before its output.
class precise_watch {
public:
    precise_watch(bool on, const std::vector<vq::precise_progress> &steps, std::size_t first,
                  std::size_t count, std::size_t total)
    {
        if (!on)
            return;
        thread_ = std::thread([=, &steps]() {
            const auto start = std::chrono::steady_clock::now();
            std::unique_lock<std::mutex> lock(m_);
            if (stop_.wait_until(lock, start + progress_delay, [&] { return done_; }))
                return;
            for (;;) {
                long zeros = 0, degree = 0, bits = 0;
                std::size_t solved = first;
                for (std::size_t k = first; k < first + count; ++k) {
                    const vq::precise_progress &g = steps[k];
                    int dg = g.degree.load(std::memory_order_relaxed);
                    int zd = g.zeros_done.load(std::memory_order_relaxed);
                    zeros += zd;
                    degree += dg;
                    solved += dg > 0 && zd == dg;
                    bits = std::max(bits, g.bits.load(std::memory_order_relaxed));
                }
                vqcli::show_progress(std::string(program) + ": solved " + std::to_string(solved) +
                                     " of " + std::to_string(total) + " polynomials, " +
                                     std::to_string(zeros) + " of " + std::to_string(degree) +
                                     " zeros proven, precision " + std::to_string(bits) + " bits");
                if (stop_.wait_for(lock, progress_period, [&] { return done_; }))
                    break;
            }
            vqcli::erase_progress();
        });
    }
    ~precise_watch()
    {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        stop_.notify_all();
        thread_.join();
    }
    precise_watch(const precise_watch &) = delete;
    precise_watch &operator=(const precise_watch &) = delete;

private:
    std::thread thread_;
    std::mutex m_;
    std::condition_variable stop_;
    bool done_ = false;
};
#endif

// Where the output goes: the -o file or standard output, with the number of
// bytes written held to a limit.
class output_sink {
public:
    output_sink(vqcli::output_file *file, std::size_t limit) : file_(file), limit_(limit) {}
    bool write(const std::string &text, std::string &error)
    {
        if (text.size() > limit_ - written_) {
            error = "the output passes the limit of " + std::to_string(limit_) +
                    " bytes (raise it with --max-output)";
            return false;
        }
        written_ += text.size();
        if (file_)
            return file_->write(text, error);
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
            error = std::string("cannot write standard output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    bool finish(std::string &error)
    {
        if (file_)
            return file_->finish(error);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            error = std::string("cannot write standard output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

private:
    vqcli::output_file *file_;
    std::size_t limit_;
    std::size_t written_ = 0;
};

// A byte count as --max-input and --max-output take it: a whole number with
// an optional suffix k, M or G (powers of 1024).  False when s is none.
bool parse_bytes(const std::string &s, std::size_t &out)
{
    std::size_t k = 0;
    unsigned long long n = 0;
    for (; k < s.size() && s[k] >= '0' && s[k] <= '9'; ++k) {
        if (n > (~0ull - 9) / 10)
            return false;
        n = n * 10 + unsigned(s[k] - '0');
    }
    if (k == 0)
        return false;
    int shift = 0;
    if (k + 1 == s.size()) {
        const char c = s[k];
        shift = c == 'k' || c == 'K' ? 10 : c == 'M' ? 20 : c == 'G' ? 30 : -1;
        if (shift < 0)
            return false;
    } else if (k != s.size()) {
        return false;
    }
    if (n > (~0ull >> shift))
        return false;
    out = std::size_t(n << shift);
    return true;
}

} // namespace

static int run(int argc, char **argv)
{
#ifdef _WIN32
    // The same bytes as on other systems: no \r\n translation.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    CLI::App app{"vqroots: every zero of polynomials with complex coefficients, each with an\n"
                 "error radius that is proven: a disk around the zero holding it.",
                 "vqroots"};
    std::vector<std::string> files;
    std::vector<std::string> exprs;
    std::string layout_name = "auto", format_name = "table", sort_name = "found";
    std::string output, plot, region_text;
    int digits = 0;
    unsigned threads = 0;
    int max_sweeps = vq::options().max_sweeps;
    bool real_only = false, no_progress = false, exact = false;
    std::string max_input_text, max_output_text;
    std::string density, ensemble_text, window_text, size_text;
    std::uint64_t count = 0, seed = 0;

    app.add_option("files", files, "Input files; - or none: standard input")->type_name("FILE");
    app.add_option("-p,--poly", exprs, "A polynomial as an expression, e.g. \"z^5 - 1\" (repeatable)")
        ->type_name("EXPR")
        ->allow_extra_args(false);
    app.add_option("-l,--layout", layout_name, "How the files are written")
        ->check(CLI::IsMember({"auto", "banner", "pairs", "csv", "json", "expr", "pol"}))
        ->capture_default_str();
    app.add_option("-f,--format", format_name, "Output format")
        ->check(CLI::IsMember({"table", "csv", "json", "plain"}))
        ->capture_default_str();
    app.add_option("-o,--output", output, "Write the output to FILE (atomically) instead of standard output")
        ->type_name("FILE");
    app.add_option("--digits", digits,
                   "Significant digits of the zeros; 0: the shortest form that reads back to the "
                   "same double; above 17: each zero to N digits in a proven disk (precise "
                   "component)")
        ->check(CLI::Range(0, max_precise_digits))
        ->capture_default_str();
    app.add_flag("--exact", exact,
                 "Read the coefficients exactly as written (0.1 is one tenth, p/q fractions, any "
                 "exponent) and find the zeros to --digits digits (default 30)");
    app.add_option("--sort", sort_name, "Order of the zeros: as found, by modulus, real or imaginary part")
        ->check(CLI::IsMember({"found", "modulus", "real", "imag"}))
        ->capture_default_str();
    app.add_flag("--real", real_only, "Print only the zeros whose disks meet the real axis");
    app.add_option("--region", region_text,
                   "Only the zeros that may lie in a region, with the proven count there: "
                   "real-axis, unit-disk, upper, lower, left, right, disk:CX,CY,R, rect:X0,X1,Y0,Y1")
        ->type_name("REGION");
    app.add_option("--plot", plot, "Draw the zeros and their disks into an SVG file")
        ->type_name("FILE.svg");
    app.add_option("-j,--threads", threads, "Threads; 0: all cores")
        ->check(CLI::Range(0u, 4096u))
        ->capture_default_str();
    app.add_option("--max-sweeps", max_sweeps, "Most polishing sweeps per polynomial")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--density", density,
                   "Count the zeros of every polynomial into the pixels of a window and draw "
                   "them as a PNG picture (nothing else is written)")
        ->type_name("FILE.png");
    app.add_option("--ensemble", ensemble_text,
                   "With --density, polynomials made instead of read: littlewood:N (all 2^N of "
                   "degree N with coefficients +-1), gauss:N, kac:N, weyl:N (random)")
        ->type_name("NAME:N");
    app.add_option("--count", count, "Polynomials of a random --ensemble (default 100000)")
        ->check(CLI::Range(std::uint64_t(1), std::uint64_t(1) << 40));
    app.add_option("--seed", seed, "Seed of a random --ensemble")->capture_default_str();
    app.add_option("--window", window_text,
                   "Window of --density: X0,X1,Y0,Y1 (default -2,2,-2,2; for weyl:N the square "
                   "around the disk of radius sqrt(N))")
        ->type_name("X0,X1,Y0,Y1");
    app.add_option("--size", size_text, "Pixels of the --density window: WxH or N (default 1024)")
        ->type_name("WxH");
    app.add_flag("--no-progress", no_progress, "No progress on standard error, even on a terminal");
    app.add_option("--max-input", max_input_text,
                   "Most bytes read from all inputs (suffix k, M, G: powers of 1024); default 1G")
        ->type_name("BYTES");
    app.add_option("--max-output", max_output_text,
                   "Most bytes of output (suffix k, M, G); default 1G")
        ->type_name("BYTES");
    app.set_version_flag("-V,--version",
                         std::string("vqroots ") + VELQUORIN_VERSION_STRING +
                             (have_precise ? "\nprecise: yes (--digits above 17, --exact)"
                                           : "\nprecise: no (built without FLINT/Arb: no "
                                             "--digits above 17, no --exact)"));
    app.footer(
        "Input forms (highest power first; several polynomials separated by blank lines):\n"
        "  expression   vqroots -p \"4x^2 + 2x + 4\"     vqroots -p \"(1+2i) z^3 - z + 0.5\"\n"
        "               vqroots -p \"(z-1)^4*(z+2)^3\"    (products, powers, /: multiplied out exactly)\n"
        "  banner       printf '2\\n4 2 4\\n' | vqroots            (degree, then the coefficients)\n"
        "  pairs        printf '1 0\\n0 -1\\n' | vqroots           (re im per line: z - i)\n"
        "  csv          printf '1,0\\n0,-1\\n' | vqroots           (re or re,im per row)\n"
        "  json         echo '{\"coefficients\": [[1,0],[0,-1]]}' | vqroots\n"
        "               echo '[1, 0, -1]' | vqroots\n"
        "  pol          vqroots file.pol                  (MPSolve's layouts, constant term first;\n"
        "               --layout pol for standard input)\n"
        "Output:        vqroots -p \"z^5 - 1\" --format json --sort modulus -o zeros.json\n"
        "               vqroots -p \"z^5 - 1\" --plot zeros.svg\n"
        "Regions:       vqroots -p \"z^5 - 1\" --region unit-disk     (also real-axis, upper, lower,\n"
        "               left, right, disk:CX,CY,R, rect:X0,X1,Y0,Y1)\n"
        "Density:       vqroots --density lw.png --ensemble littlewood:18 --window -2,2,-2,2\n"
        "More digits:   vqroots -p \"z^2 - 2\" --digits 50\n"
        "Exact input:   vqroots -p \"z - 0.1\" --exact               (0.1 is one tenth; p/q too)\n"
        "Exit status: 0 success, 1 bad input, 2 usage error, 3 input or output error.\n"
        "Manual: docs/vqroots.md");
    // The same options on every system: "/x" is a file name, never an option.
    app.allow_windows_style_options(false);
    app.failure_message([](const CLI::App *, const CLI::Error &e) {
        return std::string(program) + ": " + e.what() + "\nTry 'vqroots --help'.\n";
    });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        const int code = app.exit(e);
        // --help and --version: what they print must arrive.
        std::cout.flush();
        if (code == 0 && (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout))) {
            message(std::string("cannot write standard output: ") + std::strerror(errno));
            return exit_io;
        }
        return code == 0 ? exit_ok : exit_usage;
    }

    // Zeros beyond double precision: with --exact, or more digits than a
    // double holds.
    const bool precise = exact || digits > double_digits;
    [[maybe_unused]] const int precise_digits = exact && digits == 0 ? exact_default_digits : digits;
    auto usage = [&](const std::string &what) {
        message(what);
        std::fprintf(stderr, "Try 'vqroots --help'.\n");
        return exit_usage;
    };
    if (exact && app.count("--digits") && digits == 0)
        return usage("--digits 0 (the shortest form of a double) has no meaning with --exact: "
                     "give 1 or more (30 when not given)");
    std::size_t max_input = vqcli::default_max_input, max_output = vqcli::default_max_output;
    if (!max_input_text.empty() && !parse_bytes(max_input_text, max_input))
        return usage("--max-input: expected a number of bytes (suffix k, M or G allowed), found " +
                     max_input_text);
    if (!max_output_text.empty() && !parse_bytes(max_output_text, max_output))
        return usage("--max-output: expected a number of bytes (suffix k, M or G allowed), found " +
                     max_output_text);
    if (precise && !have_precise)
        return usage(std::string(exact ? "--exact" : "--digits above 17") +
                     " needs the precise component, which this build lacks (FLINT/Arb)");
    if (precise) {
        const char *clash = real_only                   ? "--real"
                            : !plot.empty()             ? "--plot"
                            : app.count("--max-sweeps") ? "--max-sweeps"
                                                        : nullptr;
        if (clash)
            return usage(std::string(clash) + " is not available with " +
                         (exact ? "--exact" : "--digits above 17"));
    }

    vq::options opt;
    opt.max_sweeps = max_sweeps;
    if (!region_text.empty()) {
        const std::string e = vqcli::parse_region(region_text, opt.where);
        if (!e.empty()) {
            message("--region: " + e);
            std::fprintf(stderr, "Try 'vqroots --help'.\n");
            return exit_usage;
        }
    }

    // --density: the zeros counted into a picture, of an ensemble or of the
    // polynomials read; nothing else is written.
    const bool want_density = app.count("--density") > 0;
    for (const char *o : {"--ensemble", "--count", "--seed", "--window", "--size"})
        if (app.count(o) && !want_density)
            return usage(std::string(o) + " needs --density");
#if VQROOTS_HAVE_PNG
    vqcli::density_frame frame;
    if (want_density) {
        for (const char *o : {"--format", "--output", "--plot", "--sort", "--real", "--region",
                              "--digits", "--exact"})
            if (app.count(o))
                return usage(std::string(o) + " is not available with --density");
        if ((app.count("--count") || app.count("--seed")) && ensemble_text.empty())
            return usage("--count and --seed need --ensemble");
        std::string e = window_text.empty() ? "" : vqcli::parse_window(window_text, frame);
        if (e.empty() && !size_text.empty())
            e = vqcli::parse_size(size_text, frame);
        if (!e.empty())
            return usage(e);
        if (!ensemble_text.empty()) {
            if (!files.empty() || !exprs.empty())
                return usage("--ensemble takes no other input (files or -p)");
            vqcli::ensemble ens;
            e = vqcli::parse_ensemble(ensemble_text, count, seed, ens);
            if (!e.empty())
                return usage("--ensemble: " + e);
            if (window_text.empty() && ens.kind == vqcli::ensemble::family::weyl) {
                const double r = 1.1 * std::sqrt(double(ens.degree));
                frame.x0 = frame.y0 = -r;
                frame.x1 = frame.y1 = r;
            }
            e = vqcli::write_density(density, vqcli::ensemble_source(ens), frame, opt, threads,
                                     !no_progress && isatty(fileno(stderr)));
            if (!e.empty()) {
                message(e);
                return exit_io;
            }
            return exit_ok;
        }
    }
#else
    if (want_density)
        return usage("--density needs libpng, which this build lacks (libpng-dev)");
#endif

    vqcli::layout form = vqcli::layout::automatic;
    vqcli::parse_layout(layout_name, form);
    const vqcli::output_format format =
        format_name == "csv"    ? vqcli::output_format::csv
        : format_name == "json" ? vqcli::output_format::json
        : format_name == "plain" ? vqcli::output_format::plain
                                : vqcli::output_format::table;
    const vqcli::sort_key key = sort_name == "modulus" ? vqcli::sort_key::modulus
                                : sort_name == "real"  ? vqcli::sort_key::real
                                : sort_name == "imag"  ? vqcli::sort_key::imag
                                                       : vqcli::sort_key::found;
    if (files.empty() && exprs.empty()) {
        if (isatty(fileno(stdin))) {
            message("no input: give a polynomial with -p EXPR, a file, or - to type one here");
            std::fprintf(stderr, "Try 'vqroots --help'.\n");
            return exit_usage;
        }
        files.push_back("-");
    }

    // Read everything first: a bad input stops the run before any output.
    std::vector<vqcli::polynomial> polys;
    std::map<std::string, std::string> expressions; // name -> text, for carets
    std::vector<std::string> labels;
    int errors = 0;
    auto bad = [&](const vqcli::input_error &e) {
        if (errors++ < max_reported_errors)
            report(e, expressions);
    };
    for (std::size_t k = 0; k < exprs.size(); ++k) {
        const std::string name = exprs.size() == 1 ? "-p" : "-p#" + std::to_string(k + 1);
        expressions[name] = exprs[k];
        try {
            polys.push_back(vqcli::read_expression(exprs[k], name, 1, exact));
            labels.push_back(exprs[k]);
        } catch (const vqcli::input_error &e) {
            bad(e);
        }
    }
    int stdin_reads = 0;
    std::size_t input_budget = max_input;
    for (const std::string &e : exprs)
        input_budget -= std::min(input_budget, e.size());
    for (const std::string &file : files) {
        if (file == "-" && stdin_reads++) {
            message("standard input (-) given more than once");
            return exit_usage;
        }
        std::string text, error;
        if (!read_all(file, text, input_budget, error)) {
            message(error);
            return exit_io;
        }
        const std::string name = file == "-" ? "<stdin>" : file;
        try {
            for (auto &p : vqcli::read_input(text, name, layout_for(file, form), exact)) {
                labels.push_back(name + ":" + std::to_string(p.line));
                polys.push_back(std::move(p));
            }
        } catch (const vqcli::input_error &e) {
            bad(e);
        }
    }
    if (errors > max_reported_errors)
        message(std::to_string(errors - max_reported_errors) + " more inputs with errors");
    if (errors)
        return exit_bad_input;

#if VQROOTS_HAVE_PNG
    if (want_density) {
        const std::string e =
            vqcli::write_density(density, vqcli::list_source(polys), frame, opt, threads,
                                 !no_progress && isatty(fileno(stderr)));
        if (!e.empty()) {
            message(e);
            return exit_io;
        }
        return exit_ok;
    }
#endif
    const bool progress = !no_progress && isatty(fileno(stderr));
#if VQROOTS_HAVE_PRECISE
    if (precise)
        vqcli::end_on_bignum_exhaustion();
#endif
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());

    // The output's size is bounded before anything is solved: a run that
    // would pass --max-output stops here, having written nothing.
    {
#if VQROOTS_HAVE_PRECISE
        const std::size_t bound = precise
                                      ? vqcli::precise_output_bound(polys, format, precise_digits, region_text)
                                      : vqcli::output_bound(polys, labels, format, digits, region_text);
#else
        const std::size_t bound = vqcli::output_bound(polys, labels, format, digits, region_text);
#endif
        if (bound > max_output) {
            message("the output could take up to " + std::to_string(bound) +
                    " bytes, above the limit of " + std::to_string(max_output) +
                    " (raise it with --max-output)");
            return exit_io;
        }
    }

    // Every output of the run is opened now and put in place at the end,
    // all together, only when everything has been written.
    std::string error;
    vqcli::output_file out_file, plot_file;
    if (!output.empty() && !out_file.open(output, error)) {
        message(error);
        return exit_io;
    }
    if (!plot.empty() && !plot_file.open(plot, error)) {
        message(error);
        return exit_io;
    }
    output_sink sink(output.empty() ? nullptr : &out_file, max_output);
    progress_line shown(progress, polys.size());
    const std::size_t group = std::size_t(threads) * vqcli::polynomials_per_thread;
    if (precise) {
#if VQROOTS_HAVE_PRECISE
        // One progress record per polynomial: the line counts the zeros
        // proven so far and the highest precision reached.
        std::vector<vq::precise_progress> steps(polys.size());
        auto solve = [&](const vqcli::polynomial &p) {
            vq::precise_options popt{precise_digits, 0};
            popt.progress = &steps[static_cast<std::size_t>(&p - polys.data())];
            // As for doubles: one polynomial has every thread, several share
            // them one to a thread (no call starts threads of its own).
            popt.threads = polys.size() == 1 ? threads : 1;
            popt.where = opt.where;
            if (!exact)
                return vq::find_zeros_precise(p.coefficients, popt);
            std::vector<vq::exact_coefficient> a;
            a.reserve(p.exact.size());
            for (const vqcli::exact_text &t : p.exact)
                a.push_back({t.re, t.im});
            return vq::find_zeros_exact(a, popt);
        };
        if (!sink.write(vqcli::precise_output_begin(format, !region_text.empty()), error)) {
            message(error);
            return exit_io;
        }
        for (std::size_t first = 0; first < polys.size(); first += group) {
            const std::size_t count = std::min(group, polys.size() - first);
            std::vector<vq::precise_result> results(count);
            {
                precise_watch watch(progress, steps, first, count, polys.size());
                parallel_for(count, threads,
                             [&](std::size_t k) { results[k] = solve(polys[first + k]); });
            }
            shown.clear(); // the output starts a clean line
            for (std::size_t j = 0; j < count; ++j) {
                const std::size_t k = first + j;
                // The readers have checked what these statuses report; one
                // here is bad input all the same, with the polynomial's
                // position (and the run ends without replacing anything).
                const vq::status st = results[j].st;
                if (st == vq::status::bad_coefficient ||
                    st == vq::status::leading_zero ||
                    st == vq::status::not_finite) {
                    report(vqcli::input_error(polys[k].source, polys[k].line, 1,
                                              std::string("the coefficients were refused: ") +
                                                  vqcli::status_name(st)),
                           expressions);
                    return exit_bad_input;
                }
                vqcli::solved_precise s{&polys[k], labels[k], std::move(results[j]), {}, {}};
                if (!region_text.empty())
                    s.region = region_text;
                s.shown = vqcli::order_precise(s.result, key);
                if (!sink.write(vqcli::precise_output_one(s, k + 1, format, precise_digits), error)) {
                    message(error);
                    return exit_io;
                }
            }
            shown.update(first + count);
        }
        if (!sink.write(vqcli::precise_output_end(format), error)) {
            message(error);
            return exit_io;
        }
#endif
    } else {
        opt.threads = threads;
        if (!sink.write(vqcli::output_begin(format), error)) {
            message(error);
            return exit_io;
        }
        std::vector<vqcli::solved> kept; // for the plot, which shows every polynomial
        for (std::size_t first = 0; first < polys.size(); first += group) {
            const std::size_t count = std::min(group, polys.size() - first);
            // One polynomial has every thread; several share them, one
            // polynomial to a thread, through the library's batch.
            std::vector<vq::result> results;
            if (polys.size() == 1) {
                // Its progress from within the call.
                sweep_line line(progress);
                vq::options one = opt;
                line.attach(one);
                results.push_back(vq::find_zeros(polys[0].coefficients, one));
            } else {
                std::vector<std::vector<std::complex<double>>> batch;
                batch.reserve(count);
                for (std::size_t k = first; k < first + count; ++k)
                    batch.push_back(polys[k].coefficients);
                results = vq::find_zeros_batch(batch, opt);
            }
            shown.clear(); // the output starts a clean line
            for (std::size_t j = 0; j < count; ++j) {
                const std::size_t k = first + j;
                vqcli::solved s{&polys[k], labels[k], std::move(results[j]), {}, {}};
                if (!region_text.empty())
                    s.region = region_text;
                s.shown = vqcli::select_zeros(s.result, key, real_only);
                if (!sink.write(vqcli::output_one(s, k + 1, format, digits), error)) {
                    message(error);
                    return exit_io;
                }
                if (!plot.empty())
                    kept.push_back(std::move(s));
            }
            shown.update(first + count);
        }
        if (!sink.write(vqcli::output_end(format), error)) {
            message(error);
            return exit_io;
        }
        if (!plot.empty() && !plot_file.write(vqcli::write_svg(kept), error)) {
            message(error);
            return exit_io;
        }
    }
    shown.end();
    if (!sink.finish(error) || (!plot.empty() && !plot_file.finish(error))) {
        message(error);
        return exit_io;
    }
    // Everything is written: the files take their new content together.
    if ((!output.empty() && !out_file.commit(error)) || (!plot.empty() && !plot_file.commit(error))) {
        message(error);
        return exit_io;
    }
    return exit_ok;
}

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        message("out of memory");
        return exit_io;
    }
}
