# add_zuno_network(<net> SOURCES <trace sources...> [MEM_POOLS <file>] [OUTPUT_DIR <dir>]
#                  [LISTINGS <file names...>])
# Records the EC blobs of network <net>: builds its trace program <net> with add_trace_runner and runs
# it at build time in OUTPUT_DIR (default: run/<net> under the current build directory) whenever the
# program is relinked, that is when a trace source or the tool chain changed. Targets:
#   <net>                 the trace program
#   <net>_ecblobs         the recording: <net>_ecblobs.h and two debug listings per blob (part of ALL)
#   <net>_ecblobs_headers interface library with OUTPUT_DIR as include directory, recorded before its users
#   run_<net>             runs the trace program again, unconditionally
# MEM_POOLS names the source with the memory-pool table `mpool_reloc_info`; LISTINGS names the debug
# listings the run leaves beside the header, when they are known in advance (so `clean` removes them).
include_guard(GLOBAL)

function(add_zuno_network net)
  cmake_parse_arguments(ARG "" "MEM_POOLS;OUTPUT_DIR" "SOURCES;LISTINGS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_zuno_network(${net}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  # The name becomes C identifiers in the header (the init functions) and its file name.
  if(NOT net MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "add_zuno_network(${net}): the network name must be a C identifier "
                        "(letters, digits and underscores, not starting with a digit)")
  endif()
  set(sources ${ARG_SOURCES} ${ARG_MEM_POOLS})
  if(NOT sources)
    message(FATAL_ERROR "add_zuno_network(${net}): SOURCES is empty")
  endif()
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(generated ${path} GENERATED)
    if(NOT EXISTS ${path} AND NOT generated)
      message(FATAL_ERROR "add_zuno_network(${net}): source ${source} does not exist (looked for ${path})")
    endif()
  endforeach()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/run/${net})
  endif()
  get_filename_component(work_dir ${ARG_OUTPUT_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})

  add_trace_runner(${net} SOURCES ${sources})
  file(MAKE_DIRECTORY ${work_dir})
  set(listings)
  foreach(listing IN LISTS ARG_LISTINGS)
    list(APPEND listings ${work_dir}/${listing})
  endforeach()

  add_custom_command(OUTPUT ${work_dir}/${net}_ecblobs.h
    BYPRODUCTS ${listings}
    COMMAND ${net}
    WORKING_DIRECTORY ${work_dir}
    DEPENDS ${net}
    COMMENT "Recording the EC blobs of ${net}")
  add_custom_target(${net}_ecblobs ALL DEPENDS ${work_dir}/${net}_ecblobs.h)

  add_library(${net}_ecblobs_headers INTERFACE)
  target_include_directories(${net}_ecblobs_headers INTERFACE ${work_dir})
  add_dependencies(${net}_ecblobs_headers ${net}_ecblobs)

  add_custom_target(run_${net}
    COMMAND ${net}
    WORKING_DIRECTORY ${work_dir}
    DEPENDS ${net}
    COMMENT "Running the trace program of ${net} in ${work_dir}"
    USES_TERMINAL)
endfunction()
