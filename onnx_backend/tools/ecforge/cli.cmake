# The ecforge command-line tool (asm, disasm, dump, convert) and its tests, which drive the built executable.

find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json 3 CONFIG REQUIRED)

add_executable(ecforge_cli
  ${CMAKE_CURRENT_LIST_DIR}/cli/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/file_formats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/cmd_asm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/cmd_disasm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/cmd_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/cmd_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/cmd_blobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/output_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/diagnostics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/program_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/json_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/address_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/register_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/register_notes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/register_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/cmd_annotate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/cmd_check.cpp)
set_target_properties(ecforge_cli PROPERTIES OUTPUT_NAME ecforge)
target_include_directories(ecforge_cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cli)
target_link_libraries(ecforge_cli PRIVATE ecforge zuno_regmap CLI11::CLI11 nlohmann_json::nlohmann_json)

zuno_add_gtest(ecforge_cli_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_cli.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/test_cli_inputs.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/test_cli_regs.cpp
  LIBS ecforge nlohmann_json::nlohmann_json)
if(TARGET ecforge_cli_tests)
  add_dependencies(ecforge_cli_tests ecforge_cli)
  target_compile_definitions(ecforge_cli_tests PRIVATE
    ECFORGE_CLI_PATH="$<TARGET_FILE:ecforge_cli>"
    ECFORGE_IO_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/tests/data")
endif()

# The driver keeps to the register map: every blob the trace programs recorded passes `ecforge check`,
# and its annotated listing names every access and assembles back to the same words.
if(TARGET ecforge_cli AND ZUNO_BUILD_TESTS)
  set(_ecforge_check_script ${CMAKE_CURRENT_LIST_DIR}/tests/check_network_blobs.cmake)
  if(EXISTS ${PROJECT_SOURCE_DIR}/tracer_workspace/working_dir/CMakeLists.txt)
    add_test(NAME ecforge_check_network_blobs
             COMMAND ${CMAKE_COMMAND} -DECFORGE=$<TARGET_FILE:ecforge_cli>
                     -DRUN_DIR=${PROJECT_BINARY_DIR}/tracer_workspace/working_dir/run
                     "-DNETWORKS=face_detection;keyword_spotting"
                     -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/check_network_blobs
                     -P ${_ecforge_check_script})
  endif()
  # The check itself: a blob that leaves the map and a network without a header are reported.
  add_test(NAME ecforge_check_network_blobs_reports_breaches
           COMMAND ${CMAKE_COMMAND} -DECFORGE=$<TARGET_FILE:ecforge_cli>
                   -DRUN_DIR=${CMAKE_CURRENT_LIST_DIR}/tests/data/regcheck_runs
                   "-DNETWORKS=broken_net;missing_net"
                   -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/check_network_blobs_breaches
                   -P ${_ecforge_check_script})
  set_tests_properties(ecforge_check_network_blobs_reports_breaches PROPERTIES
    PASS_REGULAR_EXPRESSION
    "broken_net: broken_net_ecblobs.h breaks the register map \\(exit 1\\):.*broken_net_ecblobs.h:.*word 2: error: write of unit 5 register 100: not in the register map.*missing_net: no blob header")
endif()
