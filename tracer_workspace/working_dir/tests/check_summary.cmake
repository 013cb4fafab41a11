# Runs the blob summary on the golden runs of the example networks and compares it with the
# expected text; a directory without a header, or with an incomplete one, is an error with exit status 1.
#   cmake -DPYTHON=<python3> -DSUMMARY=<ec_blob_summary.py> -DECFORGE=<ecforge tool> -DGOLDEN_DIR=<dir>
#         -DWORK_DIR=<dir> "-DNETWORKS=<net;...>" -P check_summary.cmake

foreach(net IN LISTS NETWORKS)
  execute_process(COMMAND ${PYTHON} ${SUMMARY} --ecforge ${ECFORGE} ${net} ${net} WORKING_DIRECTORY ${GOLDEN_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "summary of ${net} failed (${status}):\n${out}${err}")
  endif()
  file(READ ${GOLDEN_DIR}/${net}_summary.txt expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "summary of ${net} differs from ${GOLDEN_DIR}/${net}_summary.txt:\n${out}")
  endif()
endforeach()

execute_process(COMMAND ${PYTHON} ${SUMMARY} --ecforge ${ECFORGE} no_such_dir face_detection WORKING_DIRECTORY ${GOLDEN_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "^ec_blob_summary.py: no header no_such_dir/face_detection_ecblobs.h: run the trace program of face_detection first\n$")
  message(FATAL_ERROR "missing header: status ${status}, stderr:\n${err}")
endif()

# Headers cut short: empty, after the prologue, and without the closing lines of the last function.
file(READ ${GOLDEN_DIR}/face_detection/face_detection_ecblobs.h whole)
string(FIND "${whole}" "ECBLOB_CONST_SECTION" first_section)
string(SUBSTRING "${whole}" 0 ${first_section} prologue)
string(FIND "${whole}" "#ifdef __cplusplus\n}" closing REVERSE)
string(SUBSTRING "${whole}" 0 ${closing} without_closing)
foreach(cut empty prologue without_closing)
  if(cut STREQUAL "empty")
    set(text "")
  else()
    set(text "${${cut}}")
  endif()
  set(dir ${WORK_DIR}/${cut})
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/face_detection_ecblobs.h "${text}")
  execute_process(COMMAND ${PYTHON} ${SUMMARY} --ecforge ${ECFORGE} ${dir} face_detection
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err STREQUAL "ec_blob_summary.py: header ${dir}/face_detection_ecblobs.h is incomplete: the trace program of face_detection stopped before writing its end\n")
    message(FATAL_ERROR "${cut} header: status ${status}, stdout:\n${out}stderr:\n${err}")
  endif()
endforeach()
