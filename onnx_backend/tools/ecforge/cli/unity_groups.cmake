# The tool's files compiled in two unity groups instead of one by one: each file that used the
# command-line parser or the JSON library compiled the same inline functions and templates of these
# header-only libraries again (the parser's whole App machinery, through its vtables), which made the
# tool most of the build's time. The subcommands that write JSON with the JSON writers and the helpers,
# and the other subcommands; a file in no group (a new one, say) compiles alone. Files of one group
# share one translation unit, so names in their anonymous namespaces and their `using` declarations must
# not collide: EndsWith of input.cpp and file_formats.cpp, kExitTrouble of cmd_diff.cpp and
# cmd_check.cpp, KindName of json_forms.cpp and size_page.cpp are in different groups.
set_target_properties(ecforge_cli PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
set_source_files_properties(cmd_run.cpp cmd_diff.cpp cmd_blobs.cpp cmd_size.cpp json_forms.cpp text_escapes.cpp
                            input.cpp diagnostics.cpp output_file.cpp program_dump.cpp address_text.cpp
                            register_view.cpp register_notes.cpp register_check.cpp program_sizes.cpp
                            PROPERTIES UNITY_GROUP json_subcommands_helpers)
set_source_files_properties(main.cpp commands.cpp cmd_asm.cpp cmd_disasm.cpp cmd_dump.cpp cmd_convert.cpp
                            cmd_annotate.cpp cmd_check.cpp file_formats.cpp size_page.cpp
                            input_options.cpp
                            PROPERTIES UNITY_GROUP subcommands)
