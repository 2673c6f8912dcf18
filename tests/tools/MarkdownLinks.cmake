# Checks that the relative links of Markdown files lead to files that exist: those of
# the source tree (the README and every page of docs/), and the same files where
# `cmake --install` puts them; that the README stays short and the hand-written pages
# have no overlong lines; and that docs/layout.md names every folder of the tree that
# holds source files, by its path from the top.
#   cmake -DSOURCE=<tree> -DBUILD=<build folder> -DWORK=<folder> -P MarkdownLinks.cmake
# Links to web addresses and to anchors of the same file are not checked; an anchor
# after a file name is dropped.
cmake_policy(SET CMP0009 NEW)

function(check_links file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing")
  endif()
  file(READ ${file} text)
  get_filename_component(folder ${file} DIRECTORY)
  # A "]" in a list element upsets CMake's list splitting (the elements would run
  # together and only the first link be checked): each link is marked another way first.
  string(REPLACE "](" "<link>(" text "${text}")
  string(REGEX MATCHALL "<link>\\([^)]+\\)" links "${text}")
  foreach(link ${links})
    string(REGEX REPLACE "^<link>\\(([^)#]*).*$" "\\1" target "${link}")
    if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
      continue()
    endif()
    if(NOT EXISTS ${folder}/${target})
      message(FATAL_ERROR "${file}: the link ${target} leads to no file (${folder}/${target})")
    endif()
  endforeach()
endfunction()

file(GLOB pages RELATIVE ${SOURCE} ${SOURCE}/docs/*.md)
set(pages README.md ${pages})
foreach(name ${pages})
  check_links(${SOURCE}/${name})
endforeach()

# The README stays a few screens long, and the hand-written pages are wrapped as prose is:
# no line of them over 400 characters (the generated reference has its own long lines).
file(SIZE ${SOURCE}/README.md size)
if(size GREATER 25000)
  message(FATAL_ERROR "README.md is ${size} bytes, more than 25000: move engineers' material to docs/")
endif()
foreach(name ${pages})
  if(name STREQUAL "docs/commands.md")
    continue()
  endif()
  # One list item a line: the characters that CMake's lists read (";", "[", "]") are
  # replaced first.
  file(READ ${SOURCE}/${name} text)
  string(REGEX REPLACE "[];[]" "." text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    string(LENGTH "${line}" length)
    if(length GREATER 400)
      message(FATAL_ERROR "${name} has a line of ${length} characters: wrap it")
    endif()
  endforeach()
endforeach()

file(READ ${SOURCE}/docs/layout.md layout)
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/*.cpp ${SOURCE}/*.hpp ${SOURCE}/*.h ${SOURCE}/*.c ${SOURCE}/*.rc)
set(folders)
foreach(source ${sources})
  get_filename_component(folder ${source} DIRECTORY)
  if(NOT folder STREQUAL "" AND NOT folder MATCHES "^(build|\\.git)(/|$)")
    list(APPEND folders ${folder})
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder ${folders})
  string(FIND "${layout}" "`${folder}/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "docs/layout.md does not name the folder ${folder}/")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed: ${rc}")
endif()
foreach(name ${pages})
  check_links(${WORK}/share/doc/kvscript/${name})
endforeach()
