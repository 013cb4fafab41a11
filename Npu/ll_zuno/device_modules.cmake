# The device modules, built for the target of the including project: the EC program loader
# `blob_loader`, the run loop `ll_zuno_runloop`, the convolution reference `ll_zuno_probe` and the
# software kernels `swk_float` and `swk_integer`. Included by this folder's CMakeLists.txt and,
# installed beside the sources in share/zuno/device/, by firmware projects. The firmware provides
# what lies outside this system: the device runtime library, the cache maintenance and, for the
# software kernels, the layer kernel library named by ZUNO_LAYER_KERNEL_LIBRARY.
# Each module is built only when something links it.
include_guard(DIRECTORY)
set(_zuno_device_dir ${CMAKE_CURRENT_LIST_DIR})

# In the source tree each module has its own folder; installed, the sources all lie beside this file.
function(_zuno_device_module_dir var module)
  if(IS_DIRECTORY ${_zuno_device_dir}/${module})
    set(${var} ${_zuno_device_dir}/${module} PARENT_SCOPE)
  else()
    set(${var} ${_zuno_device_dir} PARENT_SCOPE)
  endif()
endfunction()
_zuno_device_module_dir(_zuno_loader_dir loader)
_zuno_device_module_dir(_zuno_runloop_dir runloop)
_zuno_device_module_dir(_zuno_swk_dir swk)

# ec.h: in the source tree it has its own folder (shared with the host tools), installed it lies here.
if(NOT TARGET ec_format)
  add_library(ec_format INTERFACE)
  target_include_directories(ec_format INTERFACE ${_zuno_device_dir})
endif()

# EC program loader, called by the code of the blob headers.
add_library(blob_loader STATIC EXCLUDE_FROM_ALL ${_zuno_loader_dir}/blob_loader.c)
target_include_directories(blob_loader PUBLIC ${_zuno_loader_dir})
target_link_libraries(blob_loader PUBLIC ec_format)

# Cache maintenance of a board without data caches: the ll_zuno_caches_interface.h that the blob headers
# include, both functions no-ops. A board with caches puts its own header earlier on the include path
# (its target's include directories) or does not link this.
add_library(ll_zuno_caches_none INTERFACE)
target_include_directories(ll_zuno_caches_none INTERFACE ${_zuno_device_dir}/caches_none)

# Integer convolution reference.
add_library(ll_zuno_probe STATIC EXCLUDE_FROM_ALL ${_zuno_runloop_dir}/ll_zuno_probe.c)
target_include_directories(ll_zuno_probe PUBLIC ${_zuno_runloop_dir})
target_link_libraries(ll_zuno_probe PUBLIC m)

# Runtime main loop. Its two assertions are part of its contract: they stay on in every build type,
# and report the file by its own name rather than by its path in the build.
add_library(ll_zuno_runloop STATIC EXCLUDE_FROM_ALL ${_zuno_runloop_dir}/ll_zuno_runloop.c)
target_include_directories(ll_zuno_runloop PUBLIC ${_zuno_runloop_dir})
target_link_libraries(ll_zuno_runloop PUBLIC ec_format)
target_compile_definitions(ll_zuno_runloop PUBLIC
  LL_ZUNO_SW_FALLBACK=1 LL_ZUNO_OSAL_BARE_METAL LL_ZUNO_RT_MODE=LL_ZUNO_RT_POLLING)
target_compile_options(ll_zuno_runloop PRIVATE -UNDEBUG -fmacro-prefix-map=${_zuno_runloop_dir}/=)

# Software kernels over the layer kernel library.
add_library(swk_float STATIC EXCLUDE_FROM_ALL ${_zuno_swk_dir}/swk_float.c ${_zuno_swk_dir}/swk_layer_objects.c)
target_include_directories(swk_float PUBLIC ${_zuno_swk_dir})
target_link_libraries(swk_float PUBLIC ${ZUNO_LAYER_KERNEL_LIBRARY} PRIVATE m)
# The bounds of the stack-built chain and of the element counts are asserted in every build type.
target_compile_options(swk_float PRIVATE -UNDEBUG)

add_library(swk_integer STATIC EXCLUDE_FROM_ALL ${_zuno_swk_dir}/swk_integer.c)
target_include_directories(swk_integer PUBLIC ${_zuno_swk_dir})
target_link_libraries(swk_integer PUBLIC swk_float)
