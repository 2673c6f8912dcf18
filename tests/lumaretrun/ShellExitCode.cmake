# Lumaret.exe started from the shell under wine, with no plug-in beside it or above it:
# it shows its warning, and once that is answered the shell sees the exit code -1 as 255.
# BoxAnswer, started beside it, answers the box.
#   cmake -DLUMARET=... -DBOXANSWER=... -DWORK=folder -DEMULATOR=a|b -P ShellExitCode.cmake
# The emulator (the wine wrapper) comes with "|" between its words.
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
file(COPY ${LUMARET} DESTINATION ${WORK}/bin)
get_filename_component(program ${LUMARET} NAME)
# The commands of one call run side by side.
execute_process(COMMAND ${emulator} ${WORK}/bin/${program}
                COMMAND ${emulator} ${BOXANSWER} Mat ${program}
                WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE box RESULTS_VARIABLE codes TIMEOUT 300)
string(REPLACE "\r\n" "\n" box "${box}")
if(NOT codes STREQUAL "255;0")
  message(FATAL_ERROR "exit codes ${codes} (Lumaret, BoxAnswer), box: ${box}")
endif()
if(NOT box STREQUAL "Unable to load MAT.DLL.\n")
  message(FATAL_ERROR "box: ${box}")
endif()
