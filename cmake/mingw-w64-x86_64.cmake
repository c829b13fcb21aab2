# Cross build for 64-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-win64 --toolchain cmake/mingw-w64-x86_64.cmake
# The -posix compilers are used (they have std::thread), and programs are
# linked statically, so an .exe needs no DLL from the toolchain beside it.
set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
