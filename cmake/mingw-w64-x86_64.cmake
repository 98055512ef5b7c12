# Cross-building for 64-bit Windows with Debian's MinGW-w64 GCC (posix threads).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DTOVEK_SODIUM_ROOT="$(scripts/build-sodium-mingw.sh)"
# Programs built this way run on Linux under Wine, which CTest uses as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVEK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVEK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVEK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVEK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOVEK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TOVEK_WINE NAMES wine64 wine)
if(TOVEK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVEK_WINE})
endif()

# Qt for this target is built by scripts/build-qt-mingw.sh into a folder outside the MinGW
# sysroot: the folders given in CMAKE_PREFIX_PATH are searched as roots too, and the host's
# Qt (Debian's qt6-base-dev-tools) supplies moc, rcc and uic.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Host Qt whose tools build for the target")
endif()
