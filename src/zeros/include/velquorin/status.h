// vq::status: the outcome of every zero finding entry of velquorin above the
// solver (vq::find_zeros, vq::find_zeros_batch, vq::find_zeros_precise,
// vq::find_zeros_exact), one set of names and values for all of them.
#ifndef VQ_STATUS_H
#define VQ_STATUS_H

namespace vq {

enum class status : int {
    // every zero found, each in a disk of its own (for the precise entries:
    // every zero simple and every radius within the digits asked)
    verified = 0,
    // find_zeros: every zero found, some in disks that overlap others (a
    // multiple zero or a cluster; see result::cluster) or in a disk of
    // radius +inf
    unverified = 1,
    // no coefficients, or the first one is 0 (+ 0i): no zeros
    leading_zero = 2,
    // a coefficient has an infinite or NaN part: no zeros
    not_finite = 3,
    // options::where (or precise_options::where) is not a region (a NaN or
    // infinite centre, a negative or NaN radius, a bound that is NaN or a
    // lower bound above the upper one): no zeros
    bad_region = 4,
    // precise entries: as verified, but some zeros are multiple: each is one
    // entry whose multiplicity is proven exact
    multiple = 5,
    // precise entries: some zeros could not be told apart or narrowed to the
    // digits at any precision up to max_bits (see precise_zero::kind)
    cluster = 6,
    // find_zeros_exact: an exact coefficient is not a number it reads
    bad_coefficient = 7,
};

} // namespace vq

#endif
