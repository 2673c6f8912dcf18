# The time limits of the tests, from what each test takes alone.
#
# A limit only stops a test that hangs. It is twenty times what the test took alone
# (ctest -j1) on the sanitizer build for a native build, forty times what it took alone
# under wine64 for a Windows build. Ten times would not do on a machine busy with other
# builds and tests: the walks over the pleated fan (33 s alone under the sanitizers, at
# a load of 10 to 20) took 180 s at a load of 26, and ran past 300 s at a load of 35 to
# 45 on 8 cores. Under wine every test's system calls go through the one wine server of
# the build, which gets no more of the machine than any other process: at a load of
# about 40 on 8 cores the Windows tests took 20 to 26 times their time alone. A limit is
# never below two minutes: a program that starts in 0.5 s under wine took 12 s at a load
# of 35.
#
# The times are measured, not guessed: tests/test-times.txt holds them, a line a test,
# and tools/time-tests.sh measures a build's tests again and writes its column there. A
# test that has no time there yet gets ctest's default limit (1500 s), and the
# configuration names it.
#
# vexa_test_limits(): sets the limit of every test of the calling folder; called after
# the folder's last add_test.

set(VEXA_TEST_TIMES ${PROJECT_SOURCE_DIR}/tests/test-times.txt)
set(VEXA_LIMIT_FACTOR 20)
if(CMAKE_CROSSCOMPILING)
  set(VEXA_LIMIT_FACTOR 40)
endif()
set(VEXA_LIMIT_FLOOR 120)
set(VEXA_LIMIT_UNMEASURED 1500)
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

function(vexa_test_limits)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(unmeasured "")
  foreach(test IN LISTS tests)
    get_property(seconds GLOBAL PROPERTY VEXA_TEST_TIME_${test})
    if("${seconds}" STREQUAL "")
      list(APPEND unmeasured ${test})
      set(limit ${VEXA_LIMIT_UNMEASURED})
    else()
      # whole seconds, rounded up
      string(REGEX REPLACE "\\..*" "" whole "${seconds}")
      math(EXPR limit "(${whole} + 1) * ${VEXA_LIMIT_FACTOR}")
      if(limit LESS VEXA_LIMIT_FLOOR)
        set(limit ${VEXA_LIMIT_FLOOR})
      endif()
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
  endforeach()
  list(LENGTH unmeasured count)
  if(count GREATER 0)
    list(SUBLIST unmeasured 0 5 names)
    list(JOIN names ", " names)
    if(count GREATER 5)
      string(APPEND names "...")
    endif()
    message(STATUS "${count} tests without a measured time (limit ${VEXA_LIMIT_UNMEASURED} s; "
                   "bash tools/time-tests.sh <build folder> measures them): ${names}")
  endif()
endfunction()
