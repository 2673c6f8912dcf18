# The limits of the tests, from the CPU time each takes alone.
#
# A test that loops is stopped by its CPU time: every test runs through cmake/test-run,
# which gives each of its processes a limit on the CPU time it may use (RLIMIT_CPU),
# twenty times the CPU time the whole test took alone (under wine, whose programs' CPU
# time cannot be counted, its time on the clock alone), and never below a minute. A
# machine busy with other builds and tests stretches a test's time on the clock many
# times over (at a load of 30 to 40 on 8 cores, sanitizer tests took more than twenty
# times their time alone), but hardly its CPU time.
#
# The limit on the clock (ctest's TIMEOUT) only stops a test that waits for ever: a
# hundred times the CPU time alone, and never below 25 minutes, so that a load of five
# times the cores does not reach it.
#
# The times are measured, not guessed: tests/test-times.txt holds them, a line a test,
# and tools/time-tests.sh measures a build's tests again and writes its column there. A
# test that has no time there yet gets limits of 25 minutes of CPU time and 50 on the
# clock, and the configuration names it.
#
# vexa_add_test(): add_test with the CPU limit; every test of the tree is added with it.
# vexa_test_limits(): sets the limit on the clock of every test of the calling folder;
# called after the folder's last test.

set(VEXA_TEST_TIMES ${PROJECT_SOURCE_DIR}/tests/test-times.txt)
set(VEXA_CPU_LIMIT_FACTOR 20)
set(VEXA_CPU_LIMIT_FLOOR 60)
set(VEXA_CLOCK_LIMIT_FACTOR 100)
set(VEXA_CLOCK_LIMIT_FLOOR 1500)
set(VEXA_CPU_LIMIT_UNMEASURED 1500)
set(VEXA_CLOCK_LIMIT_UNMEASURED 3000)
set(VEXA_TEST_RUN ${CMAKE_CURRENT_LIST_DIR}/test-run)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VEXA_TEST_TIMES})

# Lines "<test> <seconds native> <seconds wine>"; "-" where the test is not in that build.
set(column 1)
if(CMAKE_CROSSCOMPILING)
  set(column 2)
endif()
file(STRINGS ${VEXA_TEST_TIMES} time_lines REGEX "^[^#]")
foreach(line IN LISTS time_lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields count)
  if(count LESS 3)
    message(FATAL_ERROR "${VEXA_TEST_TIMES}: not \"<test> <seconds> <seconds>\": ${line}")
  endif()
  list(GET fields 0 test)
  list(GET fields ${column} seconds)
  if(seconds MATCHES "^[0-9]+(\\.[0-9]*)?$")
    set_property(GLOBAL PROPERTY VEXA_TEST_TIME_${test} ${seconds})
  endif()
endforeach()
unset(time_lines)

# vexa_limit(<out> <test> <factor> <floor> <unmeasured>): <factor> times the test's time
# in whole seconds, rounded up, and at least <floor>; <unmeasured> without a time.
function(vexa_limit out test factor floor unmeasured)
  get_property(seconds GLOBAL PROPERTY VEXA_TEST_TIME_${test})
  if("${seconds}" STREQUAL "")
    set(${out} ${unmeasured} PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "\\..*" "" whole "${seconds}")
  math(EXPR limit "(${whole} + 1) * ${factor}")
  if(limit LESS floor)
    set(limit ${floor})
  endif()
  set(${out} ${limit} PARENT_SCOPE)
endfunction()

# vexa_add_test(NAME <name> COMMAND <command> [<arg>...] [WORKING_DIRECTORY <dir>]): as
# add_test, the command run through cmake/test-run with the test's CPU limit. A command
# that names a program target runs that program (under the build's emulator, wine, in a
# Windows build), as add_test would run it.
function(vexa_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;WORKING_DIRECTORY" "COMMAND")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "vexa_add_test(NAME <name> COMMAND <command>...): ${ARGV}")
  endif()
  list(POP_FRONT arg_COMMAND program)
  if(TARGET ${program})
    set(program ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}>)
  endif()
  vexa_limit(cpu ${arg_NAME} ${VEXA_CPU_LIMIT_FACTOR} ${VEXA_CPU_LIMIT_FLOOR} ${VEXA_CPU_LIMIT_UNMEASURED})
  set(directory)
  if(arg_WORKING_DIRECTORY)
    set(directory WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${VEXA_TEST_RUN} ${arg_NAME} ${cpu} ${program} ${arg_COMMAND} ${directory})
endfunction()

function(vexa_test_limits)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(unmeasured "")
  foreach(test IN LISTS tests)
    get_property(seconds GLOBAL PROPERTY VEXA_TEST_TIME_${test})
    if("${seconds}" STREQUAL "")
      list(APPEND unmeasured ${test})
    endif()
    vexa_limit(limit ${test} ${VEXA_CLOCK_LIMIT_FACTOR} ${VEXA_CLOCK_LIMIT_FLOOR} ${VEXA_CLOCK_LIMIT_UNMEASURED})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
  endforeach()
  list(LENGTH unmeasured count)
  if(count GREATER 0)
    list(SUBLIST unmeasured 0 5 names)
    list(JOIN names ", " names)
    if(count GREATER 5)
      string(APPEND names "...")
    endif()
    message(STATUS "${count} tests without a measured time (limits ${VEXA_CPU_LIMIT_UNMEASURED} s of CPU, "
                   "${VEXA_CLOCK_LIMIT_UNMEASURED} s on the clock; "
                   "bash tools/time-tests.sh <build folder> measures them): ${names}")
  endif()
endfunction()
