# `cmake --install`: the ecforge tool with its man page and bash completion, the host libraries and public headers, the
# device sources under share/zuno/device/ and the CMake package ZunoToolchain (imported targets
# Zuno::<name>, add_trace_runner and add_zuno_network). Host build only.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZUNO_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zuno)
set(ZUNO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZunoToolchain)
set(ZUNO_INSTALL_DEVICEDIR ${CMAKE_INSTALL_DATADIR}/zuno/device)

set(ZUNO_INSTALLED_LIBRARIES
  fatal_report strkit error_core textscan atomic_output ec_format ec_file_writer zuno_fmt ecforge
  ecscribe_api ecscribe
  ll_zuno_bits ll_zuno_binding ll_zuno ll_zuno_crypt zuno_trace_platform)
foreach(target IN LISTS ZUNO_INSTALLED_LIBRARIES)
  add_library(Zuno::${target} ALIAS ${target})
endforeach()
set_target_properties(ecforge_cli PROPERTIES EXPORT_NAME ecforge_cli)

# What `make install` builds: everything installed, and nothing else (no test, no example network).
add_custom_target(zuno_toolchain)
add_dependencies(zuno_toolchain ecforge_cli ecforge_man ${ZUNO_INSTALLED_LIBRARIES})

# Before anything is copied, `cmake --install` checks that the tree has every file it would install
# from the build (a tree where only some targets were built), and refuses with the list of those
# missing. CMP0082: this first rule of the top directory runs before the rules below.
install(SCRIPT ${PROJECT_BINARY_DIR}/zuno_install_check.cmake)

install(TARGETS ecforge_cli ${ZUNO_INSTALLED_LIBRARIES} EXPORT ZunoToolchainTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${ZUNO_INSTALL_INCLUDEDIR})

# Public headers, all in one folder as the sources include them by file name: those of ecforge and
# its utilities with the instruction table its instructions.h includes, the recorder, the driver with
# its register map, the run loop and ec.h (none of the modules' internal/ ones).
set(_ecforge_dir ${PROJECT_SOURCE_DIR}/onnx_backend/tools/ecforge)
set(_ll_zuno_dir ${PROJECT_SOURCE_DIR}/Npu/ll_zuno)
file(GLOB _zuno_public_headers ${_ecforge_dir}/assembler/*.h ${_ecforge_dir}/assembler/instruction_set.def
                               ${_ecforge_dir}/utilities/*.h ${_ll_zuno_dir}/driver/ll_zuno*.h
                               ${_ll_zuno_dir}/regmap/ZUNO*.h ${_ll_zuno_dir}/runloop/ll_zuno*.h)
install(FILES ${_zuno_public_headers}
              ${PROJECT_SOURCE_DIR}/onnx_backend/tools/ecscribe/api/ecscribe.h
              ${_ll_zuno_dir}/ec_format/ec.h ${_ll_zuno_dir}/ec_format/ec_blob_names.h
              ${_ll_zuno_dir}/ec_format/ec_file_writer.h
        DESTINATION ${ZUNO_INSTALL_INCLUDEDIR})

# Device sources: the modules of device_modules.cmake, which a firmware project includes from there,
# all in one folder.
set(_zuno_device_files
  loader/blob_loader.c loader/blob_loader.h
  runloop/ll_zuno_probe.c runloop/ll_zuno_probe.h
  runloop/ll_zuno_runloop.c runloop/ll_zuno_runloop.h runloop/ll_zuno_buffer_info.h
  swk/swk_float.c swk/swk_float.h swk/swk_layer_objects.c swk/swk_layer_objects.h swk/swk_integer.c swk/swk_integer.h
  swk/swk_descriptors.h
  ec_format/ec.h ec_format/ec_blob_names.h
  device_modules.cmake)
list(TRANSFORM _zuno_device_files PREPEND ${_ll_zuno_dir}/)
install(FILES ${_zuno_device_files} DESTINATION ${ZUNO_INSTALL_DEVICEDIR})
install(FILES ${_ll_zuno_dir}/caches_none/ll_zuno_caches_interface.h DESTINATION ${ZUNO_INSTALL_DEVICEDIR}/caches_none)

install(EXPORT ZunoToolchainTargets NAMESPACE Zuno:: DESTINATION ${ZUNO_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZunoToolchainConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZunoToolchainConfig.cmake
  INSTALL_DESTINATION ${ZUNO_INSTALL_CMAKEDIR}
  PATH_VARS ZUNO_INSTALL_DEVICEDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZunoToolchainConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZunoToolchainConfig.cmake
              ${PROJECT_BINARY_DIR}/ZunoToolchainConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/AddTraceRunner.cmake
              ${CMAKE_CURRENT_LIST_DIR}/AddZunoNetwork.cmake
        DESTINATION ${ZUNO_INSTALL_CMAKEDIR})

# Man page of ecforge, written by the tool itself (target ecforge_man in onnx_backend/tools/ecforge/cli,
# which `make run` builds with the tool). Its bash completion is written at install time, so that it
# runs the installed tool (falling back to the PATH).
set(_ecforge_man ${PROJECT_BINARY_DIR}/ecforge.1)
install(FILES ${_ecforge_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(_ecforge_completion ${PROJECT_BINARY_DIR}/ecforge.installed-completion)
install(CODE "execute_process(COMMAND \"$<TARGET_FILE:ecforge_cli>\" describe --format bash-completion
                --tool \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ecforge\" -o \"${_ecforge_completion}\"
                COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${_ecforge_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME ecforge)

# The files of the build tree that the rules above install, for zuno_install_check.cmake.
set(_zuno_built_files $<TARGET_FILE:ecforge_cli> ${_ecforge_man})
foreach(target IN LISTS ZUNO_INSTALLED_LIBRARIES)
  get_target_property(_type ${target} TYPE)
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND _zuno_built_files $<TARGET_FILE:${target}>)
  endif()
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/zuno_install_check.cmake
  CONTENT "# Generated by ZunoInstall.cmake: refuses to install from a tree that lacks a built file.
set(missing)
foreach(file IN ITEMS [[$<JOIN:${_zuno_built_files},]] [[>]])
  if(NOT EXISTS \"\${file}\")
    string(APPEND missing \"\n  \${file}\")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR \"Nothing was installed: this build tree lacks\${missing}\\n\"
    \"Build what is installed first: cmake --build ${PROJECT_BINARY_DIR} --target zuno_toolchain\")
endif()
")

