# cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
#
# The byte class stays above the natural numbers: under bigint/, only the bridge
# (LbBigIntAccess.h) and the sources that define TLbBigInt's or the bridge's own
# functions may include LbBigInt.h or LbBigIntAccess.h. The word loops, limbs, long
# division, Montgomery context and kernels know nothing of TLbBigInt.
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/bigint/*)
set(wrong)
foreach(file ${files})
  file(STRINGS ${SOURCE_DIR}/${file} includes
    REGEX "^#include \"bigint/(LbBigInt|LbBigIntAccess)\\.h\"")
  if(NOT includes OR file STREQUAL "bigint/LbBigIntAccess.h")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} defines REGEX "^[^ /].*(TLbBigInt|LbBigIntAccess)::")
  if(NOT file MATCHES "\\.cpp$" OR NOT defines)
    list(APPEND wrong ${file})
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "These files under bigint/ include the byte class but define none of "
    "its functions (the kernels must not know it): ${wrong}")
endif()
list(LENGTH files count)
message(STATUS "bigint/: ${count} files, the byte class only where it is defined")
