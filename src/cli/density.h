// vqroots --density: the zeros of many polynomials counted into the pixels
// of a window of the complex plane, chunk by chunk (the zeros are never all
// held), and the counts drawn as a picture with a colour scale and axes.
#ifndef VQ_CLI_DENSITY_H
#define VQ_CLI_DENSITY_H

#include <velquorin/zeros.h>

#include <atomic>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vqcli {

// The window Re z in [x0, x1], Im z in [y0, y1] and its pixels.
struct density_frame {
    double x0 = -2, x1 = 2, y0 = -2, y1 = 2;
    int width = 1024, height = 1024;
};

// The largest side of the picture in pixels (a 16384 x 16384 window of
// counts takes 2 GB).
constexpr int max_density_side = 16384;

// parse_window: "X0,X1,Y0,Y1" with X0 < X1 and Y0 < Y1, all finite.
// parse_size: "WxH" or "N" (N x N), sides from 16 to max_density_side.
// Each returns "" or what is wrong.
std::string parse_window(const std::string &text, density_frame &f);
std::string parse_size(const std::string &text, density_frame &f);

// The counts: counts[row * width + col] zeros fell in the pixel of column
// col (from Re z = x0) and row row (from Im z = y1 down).
struct density_counts {
    density_frame frame;
    std::vector<std::uint64_t> counts;
    std::uint64_t polynomials = 0; // solved
    std::uint64_t zeros = 0;       // found, in the window or not
    std::uint64_t inside = 0;      // counted in a pixel
};

// pixel_of: the index into counts of the pixel that holds z, or -1 when z is
// outside the window (or NaN).  Column floor((Re z - x0) / (x1 - x0) W),
// row floor((y1 - Im z) / (y1 - y0) H); the right and bottom edges belong
// to the last column and row.
long long pixel_of(const density_frame &f, std::complex<double> z);

// A source of polynomials for accumulate_density, in chunks numbered from 0
// to chunks - 1: fill(c, buf, size) writes the rows of chunk c into buf (a
// row-major array, resized as needed), sets size to the coefficients per
// row and returns the number of rows.  Called from several threads at once,
// for different chunks.
struct polynomial_source {
    std::uint64_t chunks = 0;
    std::uint64_t polynomials = 0; // in all the chunks, for progress
    std::function<std::size_t(std::uint64_t, std::vector<std::complex<double>> &, std::size_t &)>
        fill;
};

// accumulate_density: every chunk of src solved (find_zeros_batch, one
// polynomial per call on each of threads threads, 0 = one per core) and
// its zeros counted.  The counts are the same for any number of threads.
//   [out] done  when not null, the polynomials solved so far, raised after
//               each chunk (for a progress line read by another thread)
density_counts accumulate_density(const polynomial_source &src, const density_frame &f,
                                  const vq::options &opt, unsigned threads,
                                  std::atomic<std::uint64_t> *done = nullptr);

// render_density: the picture of d as 8-bit RGB rows (width_out x height_out
// pixels, 3 bytes each, top row first): the window one pixel per count, in a
// logarithmic colour scale (log(1 + count) / log(1 + the largest count)),
// with ticked and labelled axes below and left of it and the colour bar
// with its counts to the right.
struct rgb_picture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};
rgb_picture render_density(const density_counts &d);

// encode_png: the PNG file of a picture (libpng).  Returns "" or the reason
// it failed.
std::string encode_png(const rgb_picture &p, std::string &file);

// The sources of vqroots: an ensemble in chunks of density_chunk
// polynomials (fewer past density_chunk_coefficients coefficients a chunk),
// and polynomials read from input, in chunks of at most density_chunk that
// each hold one degree (runs of one degree are cut there).  A chunk is the
// unit a thread takes: large enough that taking it costs nothing beside
// solving it, small enough that the chunks spread over every thread.
constexpr std::size_t density_chunk = 4096;
constexpr std::size_t density_chunk_coefficients = 1 << 17;
struct ensemble;
struct polynomial;
polynomial_source ensemble_source(const ensemble &e);
polynomial_source list_source(const std::vector<polynomial> &polys);

// write_density: accumulate_density on src, render_density, encode_png, and
// the file written atomically (write_file_atomically).  With progress, once
// the counting has taken progress_delay, the line "vqroots: counted K of N
// polynomials" on standard error is kept up to date every progress_period.
// Returns "" or what went wrong, for a message.
std::string write_density(const std::string &path, const polynomial_source &src,
                          const density_frame &f, const vq::options &opt, unsigned threads,
                          bool progress);

} // namespace vqcli

#endif
