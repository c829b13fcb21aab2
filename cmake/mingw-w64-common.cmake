# What both MinGW-w64 toolchain files share; they set MINGW_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR before they include this file.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: no DLL beside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the Windows programs through Wine when it is installed;
# -DCMAKE_CROSSCOMPILING_EMULATOR=... on the command line overrides this.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VELQUORIN_WINE wine)
  if(VELQUORIN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELQUORIN_WINE})
  endif()
endif()
