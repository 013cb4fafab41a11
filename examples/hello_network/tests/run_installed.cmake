# Installs the tool chain from ZUNO_BUILD_DIR into SCRATCH_DIR/prefix, then: checks the installed
# files; builds and runs hello_network with find_package; compiles its device program with the
# recorded header with -Wall -Wextra -Werror for the host and for the Cortex-M55; and checks that
# add_zuno_network refuses a bad network name and a missing source at configure time.
#   cmake -DZUNO_BUILD_DIR=<dir> -DEXAMPLE_DIR=<examples/hello_network> -DSCRATCH_DIR=<dir> -P run_installed.cmake

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH_DIR})
set(prefix ${SCRATCH_DIR}/prefix)
run("installing" ${CMAKE_COMMAND} --install ${ZUNO_BUILD_DIR} --prefix ${prefix})

foreach(file IN ITEMS bin/ecforge share/man/man1/ecforge.1 share/bash-completion/completions/ecforge
                      include/zuno/ecforge.h include/zuno/ecscribe.h
                      include/zuno/ll_zuno.h include/zuno/ll_zuno_crypt.h include/zuno/ZUNO.h
                      include/zuno/ZUNO_units.h include/zuno/ec.h lib/libecforge.a lib/libll_zuno_crypt.a
                      lib/cmake/ZunoToolchain/ZunoToolchainConfig.cmake
                      share/zuno/device/blob_loader.c share/zuno/device/ec.h
                      share/zuno/device/ll_zuno_runloop.c share/zuno/device/swk_integer.c
                      share/zuno/device/device_modules.cmake
                      share/zuno/device/caches_none/ll_zuno_caches_interface.h)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "cmake --install did not install ${file}")
  endif()
endforeach()
run("ecforge --version" ${prefix}/bin/ecforge --version)
# The installed completion lists blob names with the installed tool.
file(READ ${prefix}/share/bash-completion/completions/ecforge completion)
string(FIND "${completion}" "local tool='${prefix}/bin/ecforge'" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed bash completion does not run ${prefix}/bin/ecforge")
endif()

# Every installed header compiles from the installed folder alone, in one C++ unit (the C ones have
# extern "C" guards): no header includes a file that stayed behind in a module's folder.
file(GLOB installed_headers RELATIVE ${prefix}/include/zuno ${prefix}/include/zuno/*.h)
list(TRANSFORM installed_headers REPLACE "^(.+)$" "#include \"\\1\"\n")
string(JOIN "" all_headers ${installed_headers})
file(WRITE ${SCRATCH_DIR}/all_installed_headers.cpp "${all_headers}")
run("compiling every installed header" c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I${prefix}/include/zuno
    ${SCRATCH_DIR}/all_installed_headers.cpp)

# The walkthrough, find_package form: the header is recorded, the device program runs.
set(build ${SCRATCH_DIR}/hello_network)
run("configuring hello_network" ${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${build} -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix})
run("building hello_network" ${CMAKE_COMMAND} --build ${build} -- -j2)
set(header_dir ${build}/run/hello_network)
foreach(file IN ITEMS hello_network_ecblobs.h debug__ec_blob_1_initial.s debug__ec_blob_1.s)
  if(NOT EXISTS ${header_dir}/${file})
    message(FATAL_ERROR "the recording left no ${header_dir}/${file}")
  endif()
endforeach()
run("hello_device" ${build}/hello_device)
if(NOT out MATCHES "^hello_network: EC program _ec_blob_1 ready, [0-9]+ words\n$")
  message(FATAL_ERROR "hello_device printed:\n${out}")
endif()

# The device program with the header, warnings as errors, for the host and for the Cortex-M55.
set(includes -I${EXAMPLE_DIR} -I${header_dir} -I${prefix}/share/zuno/device -I${prefix}/share/zuno/device/caches_none)
set(warnings -std=c11 -Wall -Wextra -Werror)
run("compiling main.c for the host" cc ${warnings} ${includes} -c ${EXAMPLE_DIR}/main.c -o ${SCRATCH_DIR}/main_host.o)
find_program(ARM_GCC arm-none-eabi-gcc REQUIRED)
run("compiling main.c for the Cortex-M55" ${ARM_GCC} -mcpu=cortex-m55 -mfloat-abi=hard -mthumb ${warnings} ${includes}
    -c ${EXAMPLE_DIR}/main.c -o ${SCRATCH_DIR}/main_m55.o)

# A trace program that stops fails the build with its own message and leaves no header: here the
# pool table lacks the pool the trace source writes to.
set(project_dir ${SCRATCH_DIR}/stopping)
file(WRITE ${project_dir}/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\nproject(stopping LANGUAGES C CXX)\n"
  "find_package(ZunoToolchain CONFIG REQUIRED)\n"
  "add_zuno_network(hello_network SOURCES hello_network.c MEM_POOLS no_pools.c)\n")
file(COPY ${EXAMPLE_DIR}/hello_network.c DESTINATION ${project_dir})
file(WRITE ${project_dir}/no_pools.c "#include <stddef.h>\n#include \"ecscribe.h\"\n"
  "const mpool_reloc_info_t mpool_reloc_info[] = {{NULL, NULL, 0u, 0, 0}};\n")
run("configuring a network whose trace program stops" ${CMAKE_COMMAND} -S ${project_dir} -B ${project_dir}/build
    -G Ninja -DCMAKE_PREFIX_PATH=${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --build ${project_dir}/build -- -j2
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT "${out}${err}" MATCHES "no memory pool of mpool_reloc_info has the base address"
   OR EXISTS ${project_dir}/build/run/hello_network/hello_network_ecblobs.h)
  message(FATAL_ERROR "a stopping trace program did not fail the build with its message, or left its header:\n${out}${err}")
endif()

# add_zuno_network stops at configure time on a bad name or a missing source, with its message.
foreach(case IN ITEMS "9lives|hello_network.c|the network name must be a C identifier"
                      "hello-net|hello_network.c|the network name must be a C identifier"
                      "hello_net|no_such_file.c|source no_such_file.c does not exist")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 source)
  list(GET case 2 message)
  set(project_dir ${SCRATCH_DIR}/bad_${name})
  file(WRITE ${project_dir}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\nproject(bad LANGUAGES C CXX)\n"
    "find_package(ZunoToolchain CONFIG REQUIRED)\n"
    "add_zuno_network(${name} SOURCES ${source} MEM_POOLS hello_network_mem_pools.c)\n")
  file(COPY ${EXAMPLE_DIR}/hello_network.c ${EXAMPLE_DIR}/hello_network_mem_pools.c DESTINATION ${project_dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${project_dir} -B ${project_dir}/build -G Ninja
                          -DCMAKE_PREFIX_PATH=${prefix}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(status EQUAL 0 OR NOT err MATCHES "add_zuno_network\\(${name}\\): ${message}")
    message(FATAL_ERROR "add_zuno_network(${name} SOURCES ${source}) did not stop with '${message}':\n${out}${err}")
  endif()
endforeach()
