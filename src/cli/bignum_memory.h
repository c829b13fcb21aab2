// end_on_bignum_exhaustion: out of memory in the precise component's
// libraries ends the run with status 3 (see bignum_memory.cpp).
#ifndef VQ_CLI_BIGNUM_MEMORY_H
#define VQ_CLI_BIGNUM_MEMORY_H

namespace vqcli {

// Sets GMP's and FLINT's allocators to ones that, when the system has no
// memory left, remove the pending output temporaries, print "vqroots: out
// of memory" and exit with status 3.  Called once, before any thread starts.
void end_on_bignum_exhaustion();

} // namespace vqcli

#endif
