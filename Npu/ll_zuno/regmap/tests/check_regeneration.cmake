# Regenerates the register map headers from ZUNO.svd into a scratch directory and requires them to
# equal the checked-in headers byte for byte.
#   cmake -DPYTHON=<python3> -DGENERATOR=<gen_zuno_headers.py> -DSOURCE_DIR=<dir of ZUNO.svd>
#         -DWORK_DIR=<dir> -P check_regeneration.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${PYTHON} ${GENERATOR} --svd ${SOURCE_DIR}/ZUNO.svd --headers ${WORK_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "generator failed (${status}):\n${out}${err}")
endif()
foreach(file ZUNO.h ZUNO_units.h)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${file} ${SOURCE_DIR}/${file}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "regenerated ${file} differs from ${SOURCE_DIR}/${file}; run "
                        "Npu/ll_zuno/regmap/gen_zuno_headers.py")
  endif()
endforeach()
