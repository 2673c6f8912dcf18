# The core support library, one target per layer; each links only the layers below it
# (cmake/Layers.cmake lists them, and the build checks every include against that list):
#
#   platform  support/platform     what differs between Windows and POSIX
#   base      support/base         number texts, shared texts, fatal errors, early init,
#                                  the message hooks, relocation, trace, random numbers,
#                                  locks, reference counts, counters, progress
#   es        Es/                  memory functions and containers
#   ui        support/ui           the bytes of in-memory dialog templates
#   text      support/text         the string banks
#   files     support/files        paths and the platform file buffer
#   math      support/math         3D vectors and matrices
#   qstream   El/QStream           streams, file servers, data banks
#   paramfile El/ParamFile, El/ParamArchive   config files and archives
#   preproc   support/preproc      the preprocessor
#   scc       support/scc          source control and the read-only check
#
# `core` is an interface target over all of them, so that callers link one name.
#
# vexa_core_library(<target> [PLAIN_STRING_COUNTS] [INSTALLER]) builds one variant of the
# whole chain; the installer's targets carry its name as a prefix. The installer uses
# plain (not interlocked) counts in shared texts (Lumaret does not: its viewer thread
# copies models whose texts the main thread holds), takes a bank's prefix from the
# bank's header and has its own file preprocessor as the current source of preprocessed
# files from the start; its variant adds the string tables, that file preprocessor and
# the firewall functions (installer_support).
include(${CMAKE_CURRENT_LIST_DIR}/Sources.cmake)

function(vexa_layer_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;BELOW;DEFINES" ${ARGN})
  set(dirs "")
  foreach(dir IN LISTS ARG_DIRS)
    list(APPEND dirs ${PROJECT_SOURCE_DIR}/${dir})
  endforeach()
  vexa_sources(sources ${dirs})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_BELOW})
    if(ARG_DEFINES)
      target_compile_definitions(${target} PRIVATE ${ARG_DEFINES})
    endif()
    vexa_warnings(${target})
  else()
    # Headers only on this platform.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_BELOW})
  endif()
endfunction()

function(vexa_core_library target)
  cmake_parse_arguments(ARG "PLAIN_STRING_COUNTS;INSTALLER" "" "" ${ARGN})
  if(ARG_INSTALLER)
    set(p ${target}_)
  else()
    set(p "")
  endif()
  set(string_counts "")
  if(ARG_PLAIN_STRING_COUNTS)
    set(string_counts RSTRING_PLAIN_COUNTS)
  endif()
  set(bank_options "")
  if(ARG_INSTALLER)
    set(bank_options QFBANK_PREFIX_FROM_HEADER PREPROCESSOR_FUNCTIONS_ELSEWHERE)
  endif()
  vexa_layer_library(${p}support_base DIRS support/base BELOW platform DEFINES ${string_counts})
  vexa_layer_library(${p}es DIRS Es/Memory Es/Containers BELOW ${p}support_base)
  vexa_layer_library(${p}support_ui DIRS support/ui BELOW ${p}support_base)
  vexa_layer_library(${p}support_text DIRS support/text BELOW ${p}es)
  vexa_layer_library(${p}support_files DIRS support/files BELOW ${p}es)
  vexa_layer_library(${p}support_math DIRS support/math BELOW ${p}es)
  vexa_layer_library(${p}qstream DIRS El/QStream
                     BELOW ${p}support_text ${p}support_files ${p}support_math DEFINES ${bank_options})
  vexa_layer_library(${p}paramfile DIRS El/ParamFile El/ParamArchive BELOW ${p}qstream)
  vexa_layer_library(${p}support_preproc DIRS support/preproc BELOW ${p}qstream)
  vexa_layer_library(${p}support_scc DIRS support/scc BELOW ${p}support_ui ${p}support_files)
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${p}support_preproc ${p}support_scc ${p}paramfile)
  if(ARG_INSTALLER)
    vexa_layer_library(${p}installer_support DIRS El/Stringtable El/PreprocC El/WindowsFirewall
                       BELOW ${p}support_preproc ${p}paramfile)
    if(WIN32)
      target_link_libraries(${p}installer_support PUBLIC ole32 oleaut32)
    endif()
    target_link_libraries(${target} INTERFACE ${p}installer_support)
  endif()
endfunction()

vexa_core_library(core)
vexa_core_library(core_installer PLAIN_STRING_COUNTS INSTALLER)
