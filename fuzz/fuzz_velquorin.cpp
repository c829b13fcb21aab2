// libFuzzer target: any bytes become a polynomial of degree 0 to 300 with raw
// doubles for its coefficients, and velquorin() must keep its contract on it.
//
// Input layout: two bytes (little end first) give the degree modulo 301; the
// rest are read as doubles, real and imaginary part of each coefficient in
// turn, index 0 the highest power.  The degree is lowered to what the bytes
// can fill, and inputs with no whole coefficient are skipped.
//
// What must hold for every call:
//   - the result is -1 or between 0 and the degree; a search that gave up
//     (0 <= result < degree) found at most degree - 2 zeros;
//   - the result is -1 exactly when the leading coefficient is 0 + 0i or a
//     coefficient is not finite, and then nothing was echoed;
//   - only the first result entries of the zero arrays were written;
//   - the coefficient arrays are unchanged;
//   - a second call gives the same result, zeros and echo, bit for bit.
// Arrays are sized exactly, so that AddressSanitizer sees any access beyond.
// The echo goes to a stream buffer that only hashes what it is given.
#include <velquorin/velquorin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>

namespace {

// Keeps an FNV-1a hash and a count of the characters written to it.
class hashbuf : public std::streambuf {
public:
    std::uint64_t hash = 1469598103934665603ull;
    std::uint64_t count = 0;
    void reset()
    {
        hash = 1469598103934665603ull;
        count = 0;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof())
            add(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        for (std::streamsize k = 0; k < n; k++)
            add(s[k]);
        return n;
    }

private:
    void add(char c)
    {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        count++;
    }
};

hashbuf sink;
const std::uint64_t MARKER = 0x7ff8dead0000beefull;

void fail(const char *what, int degree, int result)
{
    std::fprintf(stderr, "contract broken: %s (degree %d, result %d)\n", what, degree, result);
    std::abort();
}

struct Call {
    int result;
    std::uint64_t echohash, echocount;
    std::unique_ptr<double[]> zr, zi;
};

void call(const double *opr, const double *opi, int degree, Call &c)
{
    std::size_t nz = static_cast<std::size_t>(degree);
    c.zr.reset(new double[nz]);
    c.zi.reset(new double[nz]);
    for (std::size_t k = 0; k < nz; k++) {
        std::memcpy(&c.zr[k], &MARKER, sizeof(double));
        std::memcpy(&c.zi[k], &MARKER, sizeof(double));
    }
    sink.reset();
    c.result = velquorin(opr, opi, degree, c.zr.get(), c.zi.get());
    c.echohash = sink.hash;
    c.echocount = sink.count;
}

bool samebits(const double *a, const double *b, std::size_t n)
{
    return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::cout.rdbuf(&sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::size_t want = (data[0] | static_cast<std::size_t>(data[1]) << 8) % 301;
    std::size_t avail = (size - 2) / 16;
    if (avail == 0)
        return 0;
    int degree = static_cast<int>(want < avail - 1 ? want : avail - 1);
    std::size_t len = static_cast<std::size_t>(degree) + 1;

    std::unique_ptr<double[]> opr(new double[len]), opi(new double[len]);
    std::unique_ptr<double[]> copyr(new double[len]), copyi(new double[len]);
    bool finite = true;
    for (std::size_t k = 0; k < len; k++) {
        std::memcpy(&opr[k], data + 2 + 16 * k, sizeof(double));
        std::memcpy(&opi[k], data + 2 + 16 * k + 8, sizeof(double));
        finite = finite && std::isfinite(opr[k]) && std::isfinite(opi[k]);
    }
    std::memcpy(copyr.get(), opr.get(), len * sizeof(double));
    std::memcpy(copyi.get(), opi.get(), len * sizeof(double));
    bool rejected = !finite || (opr[0] == 0 && opi[0] == 0);

    Call a, b;
    call(opr.get(), opi.get(), degree, a);
    int r = a.result;
    if (r < -1 || r > degree)
        fail("result out of range", degree, r);
    if (r >= 0 && r < degree && r > degree - 2)
        fail("gave up with more than degree - 2 zeros", degree, r);
    if ((r == -1) != rejected)
        fail(rejected ? "bad input accepted" : "good input rejected", degree, r);
    if (r == -1 && a.echocount != 0)
        fail("echo after rejection", degree, r);
    std::size_t from = r > 0 ? static_cast<std::size_t>(r) : 0;
    for (std::size_t k = from; k < static_cast<std::size_t>(degree); k++) {
        std::uint64_t ur, ui;
        std::memcpy(&ur, &a.zr[k], sizeof ur);
        std::memcpy(&ui, &a.zi[k], sizeof ui);
        if (ur != MARKER || ui != MARKER)
            fail("zero entry written beyond the result", degree, r);
    }
    if (!samebits(opr.get(), copyr.get(), len) || !samebits(opi.get(), copyi.get(), len))
        fail("coefficients written", degree, r);

    call(opr.get(), opi.get(), degree, b);
    if (b.result != r || b.echohash != a.echohash || b.echocount != a.echocount ||
        !samebits(a.zr.get(), b.zr.get(), static_cast<std::size_t>(degree)) ||
        !samebits(a.zi.get(), b.zi.get(), static_cast<std::size_t>(degree)))
        fail("second call differs", degree, r);
    return 0;
}
