# Runs a program and compares its standard output (line ends taken as "\n") with a
# golden text.
#   cmake -DPROGRAM=<program> -DARGS=a|b -DGOLDEN=<file> -DCWD=<folder> [-DEXIT=n] [-DEMULATOR=a|b]
#         [-DHINT=text] -P GoldenOutput.cmake
# HINT, when given, is said first when the output differs (how to write the golden text
# again, say).
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" arguments "${ARGS}")
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
execute_process(COMMAND ${emulator} ${PROGRAM} ${arguments} WORKING_DIRECTORY ${CWD} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out)
string(REPLACE "\r\n" "\n" out "${out}")
file(READ ${GOLDEN} expected)
if(NOT rc EQUAL EXIT)
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: exit ${rc}, expected ${EXIT}\n${out}")
endif()
if(NOT out STREQUAL expected)
  get_filename_component(name ${GOLDEN} NAME)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${out}")
  message(FATAL_ERROR "${HINT}\n${PROGRAM} ${ARGS}: output differs from ${GOLDEN} (see ${name}.actual)\n${out}")
endif()
