# Checks that the relative links of Markdown files lead to files that exist: those of
# the source tree, and the same files where `cmake --install` puts them.
#   cmake -DSOURCE=<tree> -DBUILD=<build folder> -DWORK=<folder> -P MarkdownLinks.cmake
# Links to web addresses and to anchors of the same file are not checked; an anchor
# after a file name is dropped.
function(check_links file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing")
  endif()
  file(READ ${file} text)
  get_filename_component(folder ${file} DIRECTORY)
  string(REGEX MATCHALL "\\]\\([^)]+\\)" links "${text}")
  foreach(link ${links})
    string(REGEX REPLACE "^\\]\\(([^)#]*).*$" "\\1" target "${link}")
    if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
      continue()
    endif()
    if(NOT EXISTS ${folder}/${target})
      message(FATAL_ERROR "${file}: the link ${link} leads to no file (${folder}/${target})")
    endif()
  endforeach()
endfunction()

foreach(name README.md docs/commands.md)
  check_links(${SOURCE}/${name})
endforeach()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed: ${rc}")
endif()
foreach(name README.md docs/commands.md)
  check_links(${WORK}/share/doc/kvscript/${name})
endforeach()
