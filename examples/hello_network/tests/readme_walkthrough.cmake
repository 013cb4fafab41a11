# Builds the walkthrough as README.md shows it: its CMake text (the cmake block after "**3. CMake**")
# becomes the CMakeLists.txt of the example's sources in a scratch checkout, and the installed form of
# the commands block after it runs line by line, as written, with HOME in the scratch directory. The
# scratch checkout's Makefile stands for this repository's: its `install` installs ZUNO_BUILD_DIR, which
# is built already. The device program must print what the README says it prints.
#   cmake -DREADME=<README.md> -DEXAMPLE_DIR=<examples/hello_network> -DZUNO_BUILD_DIR=<dir>
#         -DSCRATCH_DIR=<dir> -P readme_walkthrough.cmake

file(READ ${README} readme)

# Returns in `result` the body of the first fenced block of `language` after `marker`.
function(block_after marker language result)
  string(FIND "${readme}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md has no '${marker}'")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(FIND "${rest}" "\n```${language}\n" open)
  if(open EQUAL -1)
    message(FATAL_ERROR "README.md has no ${language} block after '${marker}'")
  endif()
  string(LENGTH "\n```${language}\n" skip)
  math(EXPR open "${open} + ${skip}")
  string(SUBSTRING "${rest}" ${open} -1 rest)
  string(FIND "${rest}" "\n```\n" close)
  math(EXPR close "${close} + 1")
  string(SUBSTRING "${rest}" 0 ${close} body)
  set(${result} "${body}" PARENT_SCOPE)
endfunction()

block_after("**3. CMake**" cmake cmake_text)
block_after("**3. CMake**" sh commands)
if(NOT readme MATCHES "`hello_device` prints `([^`]+)`")
  message(FATAL_ERROR "README.md does not say what hello_device prints")
endif()
set(expected_output "${CMAKE_MATCH_1}\n")

file(REMOVE_RECURSE ${SCRATCH_DIR})
set(checkout ${SCRATCH_DIR}/checkout)
file(MAKE_DIRECTORY ${SCRATCH_DIR}/home ${checkout}/examples/hello_network)
file(COPY ${EXAMPLE_DIR}/hello_network.c ${EXAMPLE_DIR}/hello_network_mem_pools.c ${EXAMPLE_DIR}/main.c
     DESTINATION ${checkout}/examples/hello_network)
file(WRITE ${checkout}/examples/hello_network/CMakeLists.txt "${cmake_text}")
file(WRITE ${checkout}/Makefile "install:\n\t${CMAKE_COMMAND} --install ${ZUNO_BUILD_DIR} --prefix $(PREFIX)\n")

# The installed form: the lines from "# installed form" up to the next comment.
string(REPLACE "\n" ";" lines "${commands}")
set(in_form FALSE)
set(ran 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^# installed form")
    set(in_form TRUE)
    continue()
  elseif(line MATCHES "^#")
    set(in_form FALSE)
  endif()
  if(NOT in_form OR line STREQUAL "")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${SCRATCH_DIR}/home sh -c "${line}"
                  WORKING_DIRECTORY ${checkout}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "README command '${line}' failed (${status}):\n${out}${err}")
  endif()
  math(EXPR ran "${ran} + 1")
endforeach()
if(ran LESS 4)
  message(FATAL_ERROR "README.md's installed form has ${ran} commands, expected install, configure, build and run")
endif()
if(NOT out STREQUAL expected_output)
  message(FATAL_ERROR "the last README command printed\n${out}\nthe README says\n${expected_output}")
endif()
