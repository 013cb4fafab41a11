# Configures a fresh tree of SOURCE_DIR in WORK_DIR/tree (tests off) and checks `cmake --install`:
# before anything is built it must refuse and create nothing; after building the targets that the
# Makefile's `run` builds (read from the Makefile), it must install the same files as FULL_BUILD_DIR,
# a tree where everything is built.
#   cmake -DSOURCE_DIR=<dir> -DFULL_BUILD_DIR=<dir> -DWORK_DIR=<dir> -P install_run_tree.cmake

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
  endif()
endfunction()

# The files under `prefix`, relative to it, sorted.
function(installed_files prefix result)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(SORT files)
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE_DIR}/Makefile makefile)
if(NOT makefile MATCHES "\nrun:[^\n]*\n(\t[^\n]*\n)*\tcmake --build --preset host --target ([^\n]+)\n")
  message(FATAL_ERROR "the Makefile's run target builds no --target list")
endif()
separate_arguments(run_targets UNIX_COMMAND "${CMAKE_MATCH_2}")

file(REMOVE_RECURSE ${WORK_DIR})
set(tree ${WORK_DIR}/tree)
run("configuring a fresh tree" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${tree} -G Ninja
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUNO_BUILD_TESTS=OFF)

# Nothing built yet: refused, with the list of what is missing, and nothing copied.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${tree} --prefix ${WORK_DIR}/refused
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "Nothing was installed: this build tree lacks")
  message(FATAL_ERROR "installing an unbuilt tree did not refuse:\n${out}${err}")
endif()
if(EXISTS ${WORK_DIR}/refused)
  installed_files(${WORK_DIR}/refused copied)
  message(FATAL_ERROR "a refused install copied: ${copied}")
endif()

# The targets of `make run` alone, then the install is that of a fully built tree.
run("building ${run_targets}" ${CMAKE_COMMAND} --build ${tree} --target ${run_targets} -- -j2)
run("installing the tree of make run" ${CMAKE_COMMAND} --install ${tree} --prefix ${WORK_DIR}/run_prefix)
run("installing the full tree" ${CMAKE_COMMAND} --install ${FULL_BUILD_DIR} --prefix ${WORK_DIR}/full_prefix)
installed_files(${WORK_DIR}/run_prefix run_files)
installed_files(${WORK_DIR}/full_prefix full_files)
if(NOT run_files STREQUAL full_files)
  message(FATAL_ERROR "the tree of make run installs\n${run_files}\nthe full tree\n${full_files}")
endif()
foreach(file IN ITEMS bin/ecforge lib/libecforge.a lib/libzuno_fmt.a lib/cmake/ZunoToolchain/ZunoToolchainConfig.cmake
                      share/zuno/device/caches_none/ll_zuno_caches_interface.h)
  if(NOT EXISTS ${WORK_DIR}/run_prefix/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
