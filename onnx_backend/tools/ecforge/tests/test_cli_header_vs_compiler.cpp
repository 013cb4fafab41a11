// The blob header reader held against the host C compiler: for each header, `ecforge` either reads exactly
// the words a compiled program prints from the blob's array, or refuses the header (check exits 2).
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::ToolOutcome;

// A header-less program (label 1, irq 0) and another one (label 7, irq 0) that a header may try to
// pass off as it.
std::string const kProgram = "{ 0x00000002ca057a7aUL, 0x0000000c0000003dUL }";
// Differs from kProgram only in its second word, so a case that reads the decoy instead of the
// real array produces bytes that no longer match what the compiled program prints.
std::string const kDecoy = "{ 0x00000002ca057a7aUL, 0x0000000c000000fdUL }";
// The plain declaration of _ec_blob_1 holding kProgram, which most cases embed either as the real
// array or inside a comment, string or disabled block.
std::string const kArray = "static const uint64_t _ec_blob_1 [] = " + kProgram + ";\n";
// A relocatable blob as the recorder writes it: image, runtime array, relocation defines.
std::string const kRelocImage =
    "static const uint64_t _ec_blob_2_reloc [] = { 0x00000010ecbf0020UL, 0x0000003000000000UL, "
    "0x0000001400000001UL, 0x0000001000000001UL, 0x4d41525300000002UL, 0x0000000054454e5fUL, "
    "0x00000004ca057a7aUL, 0x1c027c000000019dUL, 0x0000000c00004000UL };\n";
// print.c never expands this macro, so `pool` need not be declared for the host compile to
// succeed.
std::string const kBase = "#define _ec_blob_2_SRAM_NET_BASE_SYMBOL ((unsigned char *)pool)\n";

// One header to try: its text, the array that is both printed by print.c and chosen with --blob,
// and whether ecforge must refuse it.
struct HeaderCase {
    char const* what;
    std::string text;
    char const* array;  // the array the compiled program prints
    // When true, only the refusal is checked and the compile result is ignored; several refused
    // headers, such as the one defining its array twice, do not compile at all.
    bool refused;
};

TEST(CliHeaderVsCompilerTest, TheReaderReadsWhatTheCompilerBuildsOrRefuses)
{
    // The digraph case spells kProgram's second word without leading zeros and with a ULL suffix,
    // so an accepted read must still match the compiler's bytes.
    HeaderCase const cases[] = {
        {"recorder's prologue in an include guard",
         "#ifndef H\n#define H\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n#if "
         "!defined(ECBLOB_CONST_SECTION)\n"
         "#define ECBLOB_CONST_SECTION /* Empty */\n#endif\nECBLOB_CONST_SECTION\n" +
             kArray + "#ifdef __cplusplus\n}\n#endif\n#endif\n",
         "_ec_blob_1", false},
        {"decoys in comments and a string",
         "/* " + kArray + "*/ // " + kArray + "static const char *s = \"" +
             "static const uint64_t _ec_blob_1 [] = \";\n" + kArray,
         "_ec_blob_1", false},
        {"decoy in a comment that a backslash continues",
         "// note \\\nstatic const uint64_t _ec_blob_1 [] = " + kDecoy + ";\n" + kArray, "_ec_blob_1", false},
        {"digraphs", "static const uint64_t _ec_blob_1 <::> = <% 0x00000002ca057a7aUL, 0xc0000003dULL %>;\n",
         "_ec_blob_1", false},
        {"decoy in a comment, array in another qualifier order",
         "/* " + kArray + "*/\nstatic uint64_t const _ec_blob_1 [] = " + kDecoy + ";\n", "_ec_blob_1", true},
        {"decoy in #if 0", "#if 0\n" + kArray + "#endif\nconst uint64_t _ec_blob_1[(2)] = " + kDecoy + ";\n",
         "_ec_blob_1", true},
        {"#if 0 alone", "#if 0\nstatic const uint64_t _ec_blob_2 [] = " + kDecoy + ";\n#endif\n" + kArray,
         "_ec_blob_1", true},
        {"size in parentheses", "const uint64_t _ec_blob_1[(2)] = " + kProgram + ";\n", "_ec_blob_1", true},
        {"suffix uu", "static const uint64_t _ec_blob_1 [] = { 0x00000002ca057a7aUL, 0xcuu };\n",
         "_ec_blob_1", true},
        {"suffix lul", "static const uint64_t _ec_blob_1 [] = { 0x00000002ca057a7aUL, 1lul };\n",
         "_ec_blob_1", true},
        {"unterminated comment", kArray + "/* never closed\n", "_ec_blob_1", true},
        {"length line after its array", kArray + "const unsigned int _ec_blob_1_len = 2;\n", "_ec_blob_1",
         true},
        {"array defined twice", kArray + kArray, "_ec_blob_1", true},
        {"macro in the values",
         "#define W 0x0000000c0000003dUL\nstatic const uint64_t _ec_blob_1 [] = { 0x00000002ca057a7aUL, W "
         "};\n",
         "_ec_blob_1", true},
        {"macro in the size", "#define N 3\n" + kRelocImage + "static uint64_t _ec_blob_2[N];\n",
         "_ec_blob_2_reloc", true},
        {"placement macro that expands to a declaration",
         "#define ECBLOB_CONST_SECTION static const uint64_t _ec_blob_1 [] = " + kDecoy +
             "; static\nECBLOB_CONST_SECTION\nconst uint64_t _ec_blob_3 [] = " + kProgram + ";\n",
         "_ec_blob_3", true},
        {"runtime array beyond 32-bit sizes",
         kRelocImage + "static uint64_t _ec_blob_2[2305843009213693953];\n", "_ec_blob_2_reloc", true},
        {"previous bases beyond 32-bit sizes",
         kRelocImage + "static ECAddr _ec_blob_2_prev_base_addrs[4611686018427387905] = { 0 };\n",
         "_ec_blob_2_reloc", true},
        {"relocation index beyond 32 bits",
         kRelocImage + "#define _ec_blob_2_SRAM_NET_RELOC_IDX 4294967296\n" + kBase, "_ec_blob_2_reloc",
         true},
        {"recorder's relocatable blob",
         kRelocImage + "static uint64_t _ec_blob_2[3];\n#define _ec_blob_2_SRAM_NET_RELOC_IDX 0\n" + kBase,
         "_ec_blob_2_reloc", false},
    };
    // One shell directory serves every case, so h.h, print.c, compiled.bin and read.bin are
    // overwritten by each case in turn rather than recreated.
    EpochController::test::ToolShell const shell;
    for (HeaderCase const& c : cases) {
        SCOPED_TRACE(c.what);
        EpochController::test::WriteText(shell.File("h.h"), c.text);
        // ECAddr is typedef'd before h.h is included because relocatable headers may declare
        // arrays of it; main writes the array's raw bytes to stdout and exits nonzero if fwrite
        // writes fewer than sizeof bytes, for example 16 bytes for the two-word array.
        EpochController::test::WriteText(
            shell.File("print.c"),
            std::string(
                "#include <stdint.h>\n#include <stdio.h>\ntypedef uint32_t ECAddr;\n#include \"h.h\"\n"
                "int main(void) { return fwrite(") +
                c.array + ", 1, sizeof " + c.array + ", stdout) != sizeof " + c.array + "; }\n");
        // With `&&`, a failed compile neither runs print nor writes compiled.bin, and the
        // outcome's exit code is nonzero; -w keeps warnings out of err.
        ToolOutcome const compiled = shell.Run("cc -w -o print print.c && ./print > compiled.bin");
        // Check runs whether or not the header compiled, since refused cases are judged by ecforge
        // alone.
        ToolOutcome const checked = shell.Run(std::string("ecforge check h.h --blob ") + c.array);
        if (c.refused) {
            EXPECT_EQ(checked.exit_code, 2) << checked.err;
            // The whole of err must match, so the pattern requires a file:line:column location and
            // then allows any text after "error: ".
            EXPECT_THAT(checked.err, ::testing::MatchesRegex("ecforge: h\\.h:[0-9]+:[0-9]+: error: (.|\n)*"));
            // A refused header has nothing to convert, so the comparison below is skipped.
            continue;
        }
        // The comparison below needs compiled.bin, so a header that should be accepted but does
        // not compile stops the test here.
        ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
        // Only exit code 2 counts as a refusal here; any other exit code from check is not
        // examined.
        EXPECT_NE(checked.exit_code, 2) << checked.err;
        ToolOutcome const read =
            shell.Run(std::string("ecforge convert h.h --blob ") + c.array + " -o read.bin");
        ASSERT_EQ(read.exit_code, 0) << read.err;
        // The converted blob and the compiler's bytes must be identical, so convert must emit the
        // array's words in the same layout that the compiled program writes with fwrite.
        EXPECT_EQ(EpochController::test::ReadText(shell.File("read.bin")),
                  EpochController::test::ReadText(shell.File("compiled.bin")));
    }
}

}  // namespace
