# Small helpers so that each folder's CMakeLists stays a few lines long.
# Sources are globbed: adding a file to a folder needs no edit here.

# Precompiled common headers: they halve a clean build's compile time (Qt's headers dominate it).
option(FLOW_PCH "Precompile the headers nearly every file reads" ON)

function(flow_precompile name header)
  if(FLOW_PCH)
    target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/${header}>")
  endif()
endfunction()

# flow_library(NAME DIRS dir... DEPS target...)
# A static library of every .cpp/.h below the given folders (relative to the current source dir).
function(flow_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources INCLUDE REGEX ".*\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    flow_precompile(${name} CommonHeaders.h)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The time CTest gives one test. The tests' own waits (tests/support/Wait.h) run up to the same
# limit, so it is read from there: a wait never gives up before CTest would stop the test.
# (file(STRINGS) splits the line at its ";", so the pattern stops before it.)
file(STRINGS "${PROJECT_SOURCE_DIR}/tests/support/Wait.h" FLOW_TEST_TIMEOUT REGEX "kTestTimeLimitSeconds = [0-9]+")
string(REGEX REPLACE ".*kTestTimeLimitSeconds = ([0-9]+).*" "\\1" FLOW_TEST_TIMEOUT "${FLOW_TEST_TIMEOUT}")
if(NOT FLOW_TEST_TIMEOUT MATCHES "^[0-9]+$")
  message(FATAL_ERROR "tests/support/Wait.h: no kTestTimeLimitSeconds = <seconds> found")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/Wait.h")

# flow_test(NAME DIR tests-subdir [TIMEOUT seconds] DEPS target...)
# One GoogleTest executable of every .cpp in tests/<DIR>, sharing tests/support (whose main sets the
# offscreen platform, a private app home and where the sources are). TIMEOUT, for a test that is one
# long run of the whole app, replaces the limit every other test has.
function(flow_test name)
  cmake_parse_arguments(ARG "" "DIR;TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${FLOW_TEST_TIMEOUT})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${name} PRIVATE
    FLOW_SOURCE_DIR="${PROJECT_SOURCE_DIR}" FLOW_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# flow_bench(NAME SOURCES file... DEPS target...)
function(flow_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    FLOW_SOURCE_DIR="${PROJECT_SOURCE_DIR}" FLOW_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()
