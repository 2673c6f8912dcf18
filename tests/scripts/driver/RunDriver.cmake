# Runs the engine's test driver on one script through standard input and compares its
# standard output and standard error with the expected files beside the script.
#   cmake -DPROGRAM=... -DSCRIPT=x.zqkvs [-DEMULATOR=a|b] -P RunDriver.cmake
# The emulator (the wine wrapper of the Windows builds) comes with "|" between its
# words, since ";" would split the test's command line.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} INPUT_FILE ${SCRIPT} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
string(REGEX REPLACE "\\.zqkvs$" "" base "${SCRIPT}")
file(READ ${base}.out expected_out)
file(READ ${base}.err expected_err)
# A Windows program writes in text mode: "\r\n" counts as "\n" there; native output is
# compared exactly.
if(emulator)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\r\n" "\n" err "${err}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}")
endif()
if(NOT "${out}" STREQUAL "${expected_out}")
  message(FATAL_ERROR "standard output:\n${out}\nexpected:\n${expected_out}")
endif()
if(NOT "${err}" STREQUAL "${expected_err}")
  message(FATAL_ERROR "standard error:\n${err}\nexpected:\n${expected_err}")
endif()
