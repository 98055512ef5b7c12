# What a Windows program that loads Qt needs beside it: there is no deployment tool for
# the MinGW toolchain, so the build names the files itself.

# tovek_mingw_runtime_dlls(VAR): the paths of MinGW's runtime DLLs (C++ library, GCC's
# unwinder, POSIX threads) of the compiler in use, the ones Qt's DLLs were linked against.
function(tovek_mingw_runtime_dlls var)
  set(paths)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    get_filename_component(path "${path}" REALPATH)
    list(APPEND paths "${path}")
  endforeach()
  set(${var} "${paths}" PARENT_SCOPE)
endfunction()

# tovek_use_qt_dlls(TARGET): links TARGET against the runtime DLLs Qt uses, and after each
# build copies Qt's DLLs, the Windows platform plugin and those runtime DLLs beside it, so
# that it runs from the build folder (under Wine for the tests).
function(tovek_use_qt_dlls target)
  set_target_properties(${target} PROPERTIES TOVEK_SHARED_RUNTIME ON)
  tovek_mingw_runtime_dlls(runtime)
  set(qt_dlls $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
  if(TARGET Qt6::Test)
    list(APPEND qt_dlls $<TARGET_FILE:Qt6::Test>)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_dlls} ${runtime} $<TARGET_FILE_DIR:${target}>
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
      $<TARGET_FILE_DIR:${target}>/platforms
    VERBATIM)
endfunction()
