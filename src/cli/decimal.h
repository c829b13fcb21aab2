// Decimal text that keeps a printed disk sound: numbers rounded up, and the
// radius of a disk about a centre as it is printed rather than as it is held.
#ifndef VQ_CLI_DECIMAL_H
#define VQ_CLI_DECIMAL_H

#include <complex>
#include <string>

namespace vqcli {

// x >= 0 (or +inf) as text never below x: with digits from 1 to 17, at most
// that many significant digits in the form printf's %.{digits}g gives; with
// digits 0, the shortest form that reads back to the double above x (so
// also above x itself).  "0" for 0, "inf" for +inf.
std::string format_up(double x, int digits);

// The radius of the disk about z as format_double(., digits) prints it that
// holds the disk |w - z| <= radius: radius plus the distance from each
// printed part to the part held, rounded up.  +inf stays +inf.
double printed_radius(std::complex<double> z, double radius, int digits);

} // namespace vqcli

#endif
