# Checks that `ecforge size` counts what the linker places: compiles each blob header for the
# Cortex-M55 as a firmware file includes it (both section macros defined, every program image
# referenced), then compares the flash and RAM that `ecforge size --json` reports with the sizes of
# the sections `.ecblob_const` and `.ecblob_runtime` (arm-none-eabi-size -A) and, per blob, with the
# sizes of the objects the header declares for it (arm-none-eabi-objdump -t).
#   cmake -DECFORGE=<ecforge> -DHEADERS=<h1;h2;...> -DTOOLCHAIN_FILE=<toolchain-cortex-m55.cmake>
#         -DINCLUDE_DIRS=<dirs> -DWORK_DIR=<dir> -P size_matches_linker.cmake

# The compiler and CPU flags of the m55 preset, with its optimisation (RelWithDebInfo), which decides
# where the compiler puts each blob's 4-byte objects beside its 8-byte aligned runtime copy.
include(${TOOLCHAIN_FILE})
find_program(ARM_GCC ${CMAKE_C_COMPILER} REQUIRED)
string(REGEX REPLACE "gcc$" "size" size_name "${CMAKE_C_COMPILER}")
string(REGEX REPLACE "gcc$" "objdump" objdump_name "${CMAKE_C_COMPILER}")
find_program(ARM_SIZE ${size_name} REQUIRED)
find_program(ARM_OBJDUMP ${objdump_name} REQUIRED)
separate_arguments(cpu_flags UNIX_COMMAND "${CMAKE_C_FLAGS_INIT}")
set(include_flags)
foreach(dir IN LISTS INCLUDE_DIRS)
  list(APPEND include_flags -I${dir})
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Returns the size of `section` in the output of size -A, 0 when the object has no such section.
function(section_size text section result)
  string(REPLACE "." "\\." pattern "${section}")
  if(text MATCHES "\n${pattern} +([0-9]+) ")
    set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${result} 0 PARENT_SCOPE)
  endif()
endfunction()

set(failures)
foreach(header IN LISTS HEADERS)
  get_filename_component(name ${header} NAME_WE)
  file(READ ${header} text)

  # The pools' base symbols, which the linker script defines on a device.
  string(REGEX MATCHALL "_BASE_SYMBOL \\(\\(unsigned char \\*\\)[A-Za-z_0-9]+\\)" bases "${text}")
  list(TRANSFORM bases REPLACE ".*\\*\\)([A-Za-z_0-9]+)\\)$" "\\1")
  list(REMOVE_DUPLICATES bases)
  # Every constant program image: the firmware starts the Epoch Controller on each, so none is dropped.
  string(REGEX MATCHALL "uint64_t [A-Za-z_0-9]+ \\[\\] =" images "${text}")
  list(TRANSFORM images REPLACE "^uint64_t ([A-Za-z_0-9]+) .*" "\\1")

  string(CONCAT source "#include \"blob_loader.h\"\n\n"
                       "#define ECBLOB_CONST_SECTION   __attribute__((section(\".ecblob_const\")))\n"
                       "#define ECBLOB_RUNTIME_SECTION __attribute__((section(\".ecblob_runtime\")))\n\n")
  foreach(base IN LISTS bases)
    string(APPEND source "extern unsigned char ${base}[];\n")
  endforeach()
  string(APPEND source "\n#include \"${header}\"\n\nconst void *const zuno_blob_images[] = {\n")
  foreach(image IN LISTS images)
    string(APPEND source "    ${image},\n")
  endforeach()
  string(APPEND source "};\n")
  file(WRITE ${WORK_DIR}/${name}.c "${source}")

  run("compiling ${name}.c for the Cortex-M55" ${ARM_GCC} ${cpu_flags} -O2 -g -std=c11 ${include_flags}
      -c ${WORK_DIR}/${name}.c -o ${WORK_DIR}/${name}.o)
  run("${size_name} -A ${name}.o" ${ARM_SIZE} -A ${WORK_DIR}/${name}.o)
  section_size("${out}" .ecblob_const linker_flash)
  section_size("${out}" .ecblob_runtime linker_ram)
  run("${objdump_name} -t ${name}.o" ${ARM_OBJDUMP} -t ${WORK_DIR}/${name}.o)
  string(REGEX MATCHALL "O \\.ecblob_[a-z]+\t[0-9a-f]+ [A-Za-z_0-9]+" objects "${out}")
  run("ecforge size ${header} --json" ${ECFORGE} size ${header} --json)
  set(json "${out}")

  string(JSON flash GET "${json}" total flash_bytes)
  string(JSON ram GET "${json}" total ram_bytes)
  message(STATUS "${name}: ecforge size flash ${flash} RAM ${ram}; "
                 "linker .ecblob_const ${linker_flash} .ecblob_runtime ${linker_ram}")
  if(NOT flash EQUAL linker_flash OR NOT ram EQUAL linker_ram)
    list(APPEND failures "${name}: ecforge size reports flash ${flash} and RAM ${ram}, the object holds "
                         ".ecblob_const ${linker_flash} and .ecblob_runtime ${linker_ram}")
  endif()

  # Per blob: flash is its image array; RAM its runtime copy, relocation-table pointer and previous
  # bases, the 4-byte ones padded to the copy's 8-byte alignment.
  string(JSON count LENGTH "${json}" blobs)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON blob GET "${json}" blobs ${i} blob)
    string(JSON blob_flash GET "${json}" blobs ${i} flash_bytes)
    string(JSON blob_ram GET "${json}" blobs ${i} ram_bytes)
    set(object_flash 0)
    set(object_ram 0)
    foreach(object IN LISTS objects)
      string(REGEX MATCH "^O (\\.ecblob_[a-z]+)\t([0-9a-f]+) ([A-Za-z_0-9]+)$" _ "${object}")
      set(section ${CMAKE_MATCH_1})
      math(EXPR bytes "0x${CMAKE_MATCH_2}")
      set(symbol ${CMAKE_MATCH_3})
      if(section STREQUAL ".ecblob_const" AND (symbol STREQUAL blob OR symbol STREQUAL "${blob}_reloc"))
        math(EXPR object_flash "${object_flash} + ${bytes}")
      elseif(section STREQUAL ".ecblob_runtime" AND (symbol STREQUAL blob OR symbol STREQUAL "${blob}_reloc_table_ptr"
                                                      OR symbol STREQUAL "${blob}_prev_base_addrs"))
        math(EXPR object_ram "${object_ram} + ${bytes}")
      endif()
    endforeach()
    math(EXPR object_ram "(${object_ram} + 7) / 8 * 8")
    if(NOT blob_flash EQUAL object_flash OR NOT blob_ram EQUAL object_ram)
      list(APPEND failures "${name}(${blob}): ecforge size reports flash ${blob_flash} and RAM ${blob_ram}, "
                           "its objects take ${object_flash} and ${object_ram} bytes")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
