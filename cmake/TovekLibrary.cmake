# tovek_library(NAME DIR [SUBDIR]): a static library of every .cpp directly in DIR
# (and in DIR/SUBDIR).
function(tovek_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(ARGC GREATER 2)
    file(GLOB more CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/${ARGV2}/*.cpp)
    list(APPEND sources ${more})
  endif()
  if(NOT sources)
    message(FATAL_ERROR "${dir}/ has no sources for ${name}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(TOVEK_FUZZ_COVERAGE)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# tovek_test(NAME DIR LIBS...): one GoogleTest program of every .cpp in DIR, in
# DIR/posix or DIR/win32 (the tests of one system's own behaviour), and in DIR/oracle
# when the tests against GMP and OpenSSL are built; registered with CTest as one case.
function(tovek_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp
    ${PROJECT_SOURCE_DIR}/${dir}/${TOVEK_PLATFORM_DIR}/*.cpp)
  if(TOVEK_ORACLE_TESTS)
    file(GLOB oracle_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/oracle/*.cpp)
    list(APPEND sources ${oracle_sources})
  endif()
  if(NOT sources)
    message(FATAL_ERROR "${dir}/ has no tests for ${name}")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} tovek_test_system GTest::gtest GTest::gtest_main)
  if(TOVEK_ORACLE_TESTS)
    target_compile_definitions(${name} PRIVATE TOVEK_ORACLES=1)
  else()
    target_compile_definitions(${name} PRIVATE TOVEK_ORACLES=0)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # One CTest case per program, so that a fixture made once (a key pair, say)
  # serves all of its tests.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TOVEK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
