# Cross build for 32-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-i686-posix):
#   cmake -S . -B build-win32 --toolchain cmake/mingw-w64-i686.cmake
# The processor name makes velquorin_target_options() add -msse2
# -mfpmath=sse, so doubles are computed in SSE2 registers as on 64 bit.
set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
