# vexa_sources(<var> [PORTABLE | HALF] <dir>...): the .cpp files of each folder and of its
# platform half, <dir>/win32 on Windows and <dir>/posix elsewhere. Every folder of the
# tree keeps what differs between the systems in these two sub-folders, so this is the
# one rule. PORTABLE takes the folders' own files alone and HALF their platform halves
# alone, for a folder whose Windows half is a library of its own (the viewer client).
if(WIN32)
  set(VEXA_PLATFORM_HALF win32)
else()
  set(VEXA_PLATFORM_HALF posix)
endif()

function(vexa_sources var)
  cmake_parse_arguments(ARG "PORTABLE;HALF" "" "" ${ARGN})
  set(found "")
  foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
    if(NOT ARG_HALF)
      file(GLOB portable CONFIGURE_DEPENDS ${dir}/*.cpp)
      list(APPEND found ${portable})
    endif()
    if(NOT ARG_PORTABLE)
      file(GLOB half CONFIGURE_DEPENDS ${dir}/${VEXA_PLATFORM_HALF}/*.cpp)
      list(APPEND found ${half})
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()
