// Zeros of a polynomial with real coefficients that the radii prove real.
#ifndef VQ_PYTHON_REALZEROS_H
#define VQ_PYTHON_REALZEROS_H

#include <velquorin/zeros.h>

namespace vqpy {

// snap_real_zeros: sets to 0 the imaginary part of every zero of res that is
// proven to be a real zero's approximation, which moves it no farther from
// that zero and keeps its disk a valid one.
//   [in,out] res  a result of vq::find_zeros for a polynomial whose
//                 coefficients are all real; zeros[k] changed in place,
//                 radius and cluster read only.  Nothing is done unless the
//                 status is verified or unverified.
void snap_real_zeros(vq::result &res);

// true when every coefficient a[0..size-1] has imaginary part 0.
bool all_real(const std::complex<double> *a, std::size_t size);

} // namespace vqpy

#endif
