# Register map: ZUNO.svd is the source of ZUNO.h and ZUNO_units.h (regmap/gen_zuno_headers.py). The
# tests regenerate the headers and compare them byte for byte, hold every macro of the headers to
# its recorded value, and run the generator on bad SVD input.
if(NOT CMAKE_CROSSCOMPILING AND ZUNO_BUILD_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(_regmap_dir ${CMAKE_CURRENT_LIST_DIR})
  get_filename_component(_regmap_headers_dir ${_regmap_dir}/.. ABSOLUTE)

  add_test(NAME zuno_headers_regenerate
           COMMAND ${CMAKE_COMMAND} -DPYTHON=${Python3_EXECUTABLE} -DGENERATOR=${_regmap_dir}/gen_zuno_headers.py
                   -DSOURCE_DIR=${_regmap_headers_dir} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/regmap_regenerated
                   -P ${_regmap_dir}/tests/check_regeneration.cmake)
  add_test(NAME zuno_headers_macros
           COMMAND ${Python3_EXECUTABLE} ${_regmap_dir}/tests/dump_macros.py --cc ${CMAKE_C_COMPILER}
                   --include-dir ${_regmap_headers_dir} --expect ${_regmap_dir}/tests/data/zuno_macros.txt)
  add_test(NAME zuno_headers_generator
           COMMAND ${Python3_EXECUTABLE} -m unittest tests/test_gen_zuno_headers.py
           WORKING_DIRECTORY ${_regmap_dir})
  set_tests_properties(zuno_headers_regenerate zuno_headers_macros zuno_headers_generator
                       PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endif()
