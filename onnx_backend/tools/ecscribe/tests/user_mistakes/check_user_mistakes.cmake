# Runs the user_mistakes trace program once per mistake and checks its end: exit status 1 (not a
# signal), and on standard error first the report "<file>:<line>: <function>: <message>" with the line
# of SOURCE marked "mistake: <name>", and no file of the tool chain's own sources.
#   cmake -DPROGRAM=<user_mistakes> -DSOURCE=<user_mistakes.c> -DWORK_DIR=<dir> -P check_user_mistakes.cmake

# name | function the report names | message
set(cases
  "pool|LL_Streng_TensorInit|no memory pool of mpool_reloc_info has the base address 0x35100000 (blob '_ec_blob_1', epoch 1)"
  "blob_name|ec_trace_start_blob|the blob name '_ec-blob_1' is not a C identifier"
  "unsupported|LL_EpochCtrl_Wait|the calling driver operation has no Epoch Controller form and cannot be recorded"
  "network_name|ec_trace_init|the network name 'user mistakes' is not a C identifier")

file(STRINGS ${SOURCE} source_lines)
get_filename_component(source_name ${SOURCE} NAME)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 function)
  list(GET case 2 message)
  set(line 0)
  set(number 0)
  foreach(text IN LISTS source_lines)
    math(EXPR number "${number} + 1")
    if(text MATCHES "/\\* mistake: ${name} \\*/")
      set(line ${number})
    endif()
  endforeach()
  if(line EQUAL 0)
    message(FATAL_ERROR "${SOURCE} marks no line 'mistake: ${name}'")
  endif()

  execute_process(COMMAND ${PROGRAM} ${name} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "1")
    message(FATAL_ERROR "mistake ${name}: the trace program ended with '${status}', expected exit status 1:\n${err}")
  endif()
  string(FIND "${err}" "\n" end)
  string(SUBSTRING "${err}" 0 ${end} report)
  set(expected "${source_name}:${line}: ${function}: ${message}")
  string(LENGTH "${expected}" expected_length)
  string(LENGTH "${report}" report_length)
  if(report_length LESS expected_length)
    message(FATAL_ERROR "mistake ${name}: expected a report ending with\n  ${expected}\ngot:\n${err}")
  endif()
  math(EXPR from "${report_length} - ${expected_length}")
  string(SUBSTRING "${report}" ${from} -1 report_end)
  if(NOT report_end STREQUAL expected OR NOT report MATCHES "^(.*/)?${source_name}:")
    message(FATAL_ERROR "mistake ${name}: expected a report ending with\n  ${expected}\ngot:\n${err}")
  endif()
  if(err MATCHES "\\.cpp|ll_zuno_[a-z_]+\\.c")
    message(FATAL_ERROR "mistake ${name}: the report names a source file of the tool chain:\n${err}")
  endif()
endforeach()
