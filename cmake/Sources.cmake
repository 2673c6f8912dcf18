# vexa_sources(<var> <dir>...): the .cpp files of each folder and of its platform half,
# <dir>/win32 on Windows and <dir>/posix elsewhere. Every folder of the tree keeps what
# differs between the systems in these two sub-folders, so this is the one rule.
if(WIN32)
  set(VEXA_PLATFORM_HALF win32)
else()
  set(VEXA_PLATFORM_HALF posix)
endif()

function(vexa_sources var)
  set(found "")
  foreach(dir IN LISTS ARGN)
    file(GLOB portable CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB half CONFIGURE_DEPENDS ${dir}/${VEXA_PLATFORM_HALF}/*.cpp)
    list(APPEND found ${portable} ${half})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()
