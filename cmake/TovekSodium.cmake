# libsodium: Argon2id, XChaCha20-Poly1305 and wiping for the master password, and for
# nothing else; only tovek_core links it. On Linux Debian's libsodium-dev (pkg-config);
# for Windows the static library that scripts/build-sodium-mingw.sh builds from Debian's
# source, given as TOVEK_SODIUM_ROOT (the script prints it).
# Defines the target tovek_sodium.
add_library(tovek_sodium INTERFACE)
if(WIN32)
  set(TOVEK_SODIUM_ROOT "" CACHE PATH
    "libsodium for MinGW-w64, as printed by scripts/build-sodium-mingw.sh")
  if(NOT EXISTS "${TOVEK_SODIUM_ROOT}/lib/libsodium.a" OR
     NOT EXISTS "${TOVEK_SODIUM_ROOT}/include/sodium.h")
    message(FATAL_ERROR "libsodium for Windows not found in TOVEK_SODIUM_ROOT "
      "(\"${TOVEK_SODIUM_ROOT}\"): build it with scripts/build-sodium-mingw.sh and configure "
      "with -DTOVEK_SODIUM_ROOT=\"$(scripts/build-sodium-mingw.sh --print-prefix)\"")
  endif()
  # Linked statically: SODIUM_STATIC keeps its header from declaring DLL imports.
  target_include_directories(tovek_sodium SYSTEM INTERFACE ${TOVEK_SODIUM_ROOT}/include)
  target_link_libraries(tovek_sodium INTERFACE ${TOVEK_SODIUM_ROOT}/lib/libsodium.a advapi32)
  target_compile_definitions(tovek_sodium INTERFACE SODIUM_STATIC=1)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  target_link_libraries(tovek_sodium INTERFACE PkgConfig::SODIUM)
endif()
