# The core support library: Es/, the core parts of El/ and support/ (all but the platform
# layer, which is its own target below it). Files ending in _win32.cpp are built only for
# Windows and files ending in _posix.cpp only elsewhere.
#
# vexa_core_library(<target> [PLAIN_STRING_COUNTS] [INSTALLER]) builds one variant; the
# installer uses plain (not interlocked) counts in shared texts (Lumaret does not: its
# viewer thread copies models whose texts the main thread holds). The installer's
# variant adds its string tables (El/Stringtable) and its file preprocessor
# (El/PreprocC), which is the current source of preprocessed files from the start, and
# takes a bank's prefix from the bank's header.
file(GLOB_RECURSE VEXA_CORE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/Es/*.cpp
  ${PROJECT_SOURCE_DIR}/El/QStream/*.cpp
  ${PROJECT_SOURCE_DIR}/El/ParamFile/*.cpp
  ${PROJECT_SOURCE_DIR}/El/ParamArchive/*.cpp
  ${PROJECT_SOURCE_DIR}/support/*.cpp)
list(FILTER VEXA_CORE_SOURCES EXCLUDE REGEX "/support/platform/")
file(GLOB VEXA_INSTALLER_SUPPORT_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/El/Stringtable/*.cpp
  ${PROJECT_SOURCE_DIR}/El/PreprocC/*.cpp)
if(WIN32)
  # The installer's firewall exceptions (Windows only).
  list(APPEND VEXA_INSTALLER_SUPPORT_SOURCES ${PROJECT_SOURCE_DIR}/El/WindowsFirewall/Firewall.cpp)
  list(FILTER VEXA_CORE_SOURCES EXCLUDE REGEX "_posix\\.cpp$")
else()
  list(FILTER VEXA_CORE_SOURCES EXCLUDE REGEX "_win32\\.cpp$")
endif()

function(vexa_core_library target)
  cmake_parse_arguments(ARG "PLAIN_STRING_COUNTS;INSTALLER" "" "" ${ARGN})
  add_library(${target} STATIC ${VEXA_CORE_SOURCES})
  if(ARG_INSTALLER)
    target_sources(${target} PRIVATE ${VEXA_INSTALLER_SUPPORT_SOURCES})
    target_compile_definitions(${target} PUBLIC QFBANK_PREFIX_FROM_HEADER PREPROCESSOR_FUNCTIONS_ELSEWHERE)
    if(WIN32)
      target_link_libraries(${target} PUBLIC ole32 oleaut32)
    endif()
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC platform)
  if(ARG_PLAIN_STRING_COUNTS)
    target_compile_definitions(${target} PUBLIC RSTRING_PLAIN_COUNTS)
  endif()
  vexa_warnings(${target})
endfunction()

vexa_core_library(core)
vexa_core_library(core_installer PLAIN_STRING_COUNTS INSTALLER)
