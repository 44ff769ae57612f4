# Shared compile settings and helpers for every target of the suite.

add_library(vantorel_warnings INTERFACE)
target_compile_options(vantorel_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VANTOREL_WERROR)
  target_compile_options(vantorel_warnings INTERFACE -Werror)
endif()
if(VANTOREL_SANITIZE)
  # -O1 keeps the stacks of the reports whole and compiles in about two thirds of -O2's time.
  target_compile_options(vantorel_warnings INTERFACE -O1 -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(vantorel_warnings INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(vantorel_warnings INTERFACE
  VANTOREL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  VANTOREL_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  VANTOREL_VERSION_BUILD=${PROJECT_VERSION_PATCH})

# vantorel_add_library(name SOURCES ... LIBS ...): a static library of one folder.
function(vantorel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vantorel_warnings ${ARG_LIBS})
endfunction()

# A test program that passes with skipped test functions is reported as skipped, not passed
# (tests/support/run-isolated prints this line then).
set(VANTOREL_TEST_SKIPPED "run-isolated: skipped test functions")

# vantorel_add_test(name SOURCES ... LIBS ... [OWN_NETWORK] [UNPRIVILEGED] [DESKTOP] [TIMEOUT s]): one Qt
# Test program registered with CTest. Every test runs offscreen, in a fixed zone and language,
# with its own HOME and XDG folders, so no test reads or writes the developer's own settings.
# OWN_NETWORK runs it in a network namespace of its own, where the servers' ports below 1024 may
# be bound without root; UNPRIVILEGED runs it as a throwaway user when the run is root's; DESKTOP
# runs it on a virtual display with a window manager of its own (xcb instead of offscreen).
function(vantorel_add_test name)
  cmake_parse_arguments(ARG "OWN_NETWORK;UNPRIVILEGED;DESKTOP" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vantorel_warnings vantorel_testsupport Qt6::Test ${ARG_LIBS})
  set(options)
  if(ARG_OWN_NETWORK)
    list(APPEND options --own-network)
  endif()
  if(ARG_UNPRIVILEGED)
    list(APPEND options --unprivileged)
  endif()
  if(ARG_DESKTOP)
    list(APPEND options --desktop)
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-isolated ${options} $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  vantorel_test_properties(${name} ${ARG_TIMEOUT}
    QT_QPA_PLATFORM=offscreen TZ=Europe/London LANG=en_GB.UTF-8 LC_ALL= VANTOREL_BIN_DIR=${CMAKE_BINARY_DIR}/bin)
endfunction()

# In a sanitized build the tests run a few times slower, and any report of the sanitizers fails
# its test: run-isolated gathers the reports of the test program and of every helper it starts.
# tests/sanitizer/ suppresses the reports that come from other libraries.
set(VANTOREL_TEST_TIMEOUT_FACTOR 1)
set(VANTOREL_SANITIZER_ENVIRONMENT)
if(VANTOREL_SANITIZE)
  set(VANTOREL_TEST_TIMEOUT_FACTOR 3)
  set(VANTOREL_SANITIZER_ENVIRONMENT
    VANTOREL_SANITIZER_REPORTS=1
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
    LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/ubsan.supp)
endif()

# vantorel_test_properties(name timeout VARIABLE=value ...): the time limit and the environment of
# a test run through run-isolated, with the sanitizers' settings in a sanitized build.
function(vantorel_test_properties name timeout)
  math(EXPR timeout "${timeout} * ${VANTOREL_TEST_TIMEOUT_FACTOR}")
  set(environment ${ARGN} ${VANTOREL_SANITIZER_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout}
    SKIP_REGULAR_EXPRESSION "${VANTOREL_TEST_SKIPPED}"
    ENVIRONMENT "${environment}")
endfunction()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
