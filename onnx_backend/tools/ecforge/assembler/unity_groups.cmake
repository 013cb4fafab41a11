# The library's files compiled in two unity groups instead of one by one, which parses the shared
# headers (instructions, program, binary, the standard library's) once per group and halves the
# library's build time. About equal groups, so that two cores build them side by side; a file in no
# group (a new one, say) compiles alone. Files of one group share one translation unit, so names in
# their anonymous namespaces must not collide.
set_target_properties(ecforge PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
set_source_files_properties(ecforge_version.cpp instructions.cpp instruction_words.cpp instruction_text.cpp
                            program.cpp program_optimize.cpp program_conversions.cpp asm_source_reader.cpp
                            blob_header_reader.cpp
                            PROPERTIES UNITY_GROUP instructions_programs)
set_source_files_properties(binary.cpp binary_file.cpp binary_file_io.cpp file_forms.cpp interpreter.cpp semantic_diff.cpp
                            c_array_reader.cpp
                            PROPERTIES UNITY_GROUP binaries_runs)
