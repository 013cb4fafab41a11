# Holds the driver to the register map: runs `ecforge check` on every blob header (all its blobs) that
# the trace programs recorded (run/<net>/<net>_ecblobs.h), and lists each blob with `ecforge annotate`,
# which must name every register access and assemble back to the same words. Each network named in
# NETWORKS must have recorded its header; other work directories of RUN_DIR are checked when they
# hold one. Usage:
#   cmake -DECFORGE=<ecforge executable> -DRUN_DIR=<directory with one work directory per network>
#         -DNETWORKS=<net;...> -DWORK_DIR=<scratch directory> -P check_network_blobs.cmake

foreach(var ECFORGE RUN_DIR NETWORKS WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB work_dirs LIST_DIRECTORIES true "${RUN_DIR}/*")
set(blob_count 0)
set(failures "")
foreach(work_dir IN LISTS work_dirs)
  get_filename_component(net "${work_dir}" NAME)
  set(header "${work_dir}/${net}_ecblobs.h")
  if(NOT IS_DIRECTORY "${work_dir}" OR NOT EXISTS "${header}")
    continue()
  endif()
  list(REMOVE_ITEM NETWORKS "${net}")
  execute_process(COMMAND "${ECFORGE}" blobs "${header}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE table ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(APPEND failures "${net}: cannot list the blobs of ${header}:\n${err}")
    continue()
  endif()
  execute_process(COMMAND "${ECFORGE}" check "${header}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REGEX REPLACE "[^\n]*: warning: [^\n]*\n" "" errors "${err}")
    string(APPEND failures "${net}: ${net}_ecblobs.h breaks the register map (exit ${status}):\n${errors}")
  endif()
  string(REGEX MATCHALL "\n[A-Za-z_][A-Za-z0-9_]*" names "${table}")
  foreach(name IN LISTS names)
    string(STRIP "${name}" blob)
    math(EXPR blob_count "${blob_count} + 1")
    set(listing "${WORK_DIR}/${net}_${blob}.s")
    execute_process(COMMAND "${ECFORGE}" annotate "${header}" --blob ${blob} -o "${listing}"
                    RESULT_VARIABLE status ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
      string(APPEND failures "${net}: blob ${blob} cannot be annotated:\n${err}")
      continue()
    endif()
    file(READ "${listing}" text)
    string(REGEX MATCH "(^|\n)(write|writefield|poll|burstwrite|burstwriteinc|load|loadclr|store) [^;\n]*\n"
           unnamed "${text}")
    string(REGEX MATCH "[^\n]*\\((not in the register map|not a field)\\)" unmapped "${text}")
    if(unnamed OR unmapped)
      string(APPEND failures "${net}: blob ${blob} has an access the map does not name:${unnamed}${unmapped}\n")
      continue()
    endif()
    execute_process(COMMAND "${ECFORGE}" asm "${header}" --blob ${blob} -o "${WORK_DIR}/${net}_${blob}.bin"
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND "${ECFORGE}" asm "${listing}" -o "${WORK_DIR}/${net}_${blob}_annotated.bin"
                    RESULT_VARIABLE status ERROR_VARIABLE err)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/${net}_${blob}.bin"
                            "${WORK_DIR}/${net}_${blob}_annotated.bin"
                    RESULT_VARIABLE differ)
    if(NOT status EQUAL 0 OR NOT differ EQUAL 0)
      string(APPEND failures "${net}: the annotated listing of blob ${blob} does not assemble to its words\n${err}")
    endif()
  endforeach()
endforeach()
foreach(net IN LISTS NETWORKS)
  string(APPEND failures "${net}: no blob header\n")
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${blob_count} blobs keep to the register map")
