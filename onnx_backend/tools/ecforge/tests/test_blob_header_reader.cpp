// Tests of the blob header reader on a recorder's header with constant and relocatable blobs.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary.h"
#include "binary_file.h"
#include "blob_header_reader.h"
#include "error_core.h"
#include "io_test_support.h"

namespace {

using EpochController::Blob;
using EpochController::BlobHeader;
using EpochController::BlobRelocation;
using EpochController::test::FieldBytes;
using EpochController::test::ReadText;

std::string TestnetHeader()
{
    return ReadText(ECFORGE_TESTNET_HEADER);
}

// Joins every message of the error in order, with '|' between them and nothing before the first;
// for example, messages "a" and "b" give "a|b", and a single message gives its bare text.
std::string Messages(BaseError const& error)
{
    std::string text;
    for (std::string const& msg : error.GetMsgs()) {
        text += text.empty() ? msg : "|" + msg;
    }
    return text;
}

// Checks each blob that the reader finds in the fixture, in header order, against one table row
// per blob.
TEST(BlobHeaderReaderTest, ListsEveryBlobWithItsImageRuntimeArrayAndRelocations)
{
    // The second argument is the file name that the reader's error messages quote.
    BlobHeader const header(TestnetHeader(), "testnet_ecblobs.h");
    struct Row {
        std::string name;
        std::string array;
        unsigned line;
        bool relocatable;
        std::size_t image_bytes;
        uint32_t program_words;
        uint64_t runtime_words;
        bool per_inference;
        uint64_t previous_bases;
        std::vector<std::string> symbols;  // each with when it is applied: (I)nference, (N)etwork init
    };
    // Constant blobs have an array named like the blob, no runtime words and no relocations.
    // Relocatable blobs are defined by an array with the suffix _reloc. Only _ec_blob_6 has
    // per-inference relocations and previous bases.
    std::vector<Row> const rows{
        {"_ec_blob_1", "_ec_blob_1", 34, false, 16, 2, 0, false, 0, {}},
        {"_ec_blob_3", "_ec_blob_3", 41, false, 84, 19, 0, false, 0, {}},
        {"_ec_blob_6",
         "_ec_blob_6_reloc",
         50,
         true,
         176,
         16,
         9,
         true,
         3,
         {"ACT_INF I", "SRAM_INF I", "SRAM_NET N"}},
        {"_ec_blob_9", "_ec_blob_9_reloc", 77, true, 104, 6, 4, false, 0, {"SPAN_A N", "SRAM_NET N"}},
        {"_ec_blob_12", "_ec_blob_12_reloc", 94, true, 72, 4, 3, false, 0, {"SRAM_NET N"}},
    };
    // ASSERT stops the test here, so that the loop below never indexes past the end of GetBlobs()
    // when the counts differ.
    ASSERT_EQ(header.GetBlobs().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row const& row = rows[i];
        Blob const& blob = header.GetBlobs()[i];
        // Names the blob in every failure reported inside this iteration.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(blob.name, row.name);
        EXPECT_EQ(blob.array, row.array);
        EXPECT_EQ(blob.line, row.line);
        EXPECT_EQ(blob.relocatable, row.relocatable);
        EXPECT_EQ(blob.image.size(), row.image_bytes);
        EXPECT_EQ(blob.ProgramWords(), row.program_words);
        EXPECT_EQ(blob.runtime_words, row.runtime_words);
        EXPECT_EQ(blob.per_inference, row.per_inference);
        EXPECT_EQ(blob.previous_bases, row.previous_bases);
        std::vector<std::string> symbols;
        // Relocations must come in index order 0, 1, 2…, and each base symbol must be the pool
        // symbol built from the relocation's symbol and the network name; for example, SRAM_NET
        // gives _mem_pool_SRAM_NET_testnet.
        for (std::size_t k = 0; k < blob.relocations.size(); ++k) {
            EXPECT_EQ(blob.relocations[k].index, k);
            EXPECT_EQ(blob.relocations[k].base_symbol,
                      "_mem_pool_" + blob.relocations[k].symbol + "_testnet");
            EpochController::RelocationKind const kind = blob.relocations[k].kind;
            // Any kind other than these two maps to " -", which no row expects, so an unexpected
            // kind fails the comparison below.
            symbols.push_back(blob.relocations[k].symbol +
                              (kind == EpochController::RelocationKind::kPerInference  ? " I"
                               : kind == EpochController::RelocationKind::kNetworkInit ? " N"
                                                                                       : " -"));
        }
        EXPECT_EQ(symbols, row.symbols);
    }
    // Four 32-bit fields give the 16 image bytes that the first row expects.
    EXPECT_EQ(header.GetBlobs()[0].image, FieldBytes({0xCA057A7A, 2, 0x3D, 0x0C}));
    // Names joins the blob names with ", " in header order.
    EXPECT_EQ(header.Names(), "_ec_blob_1, _ec_blob_3, _ec_blob_6, _ec_blob_9, _ec_blob_12");
}

// Loads each relocatable image with Binary, so that the reader's program word count and relocation
// indices are checked against the binary's own relocation table.
TEST(BlobHeaderReaderTest, RelocatableImagesDecodeWithTheirRelocationTables)
{
    BlobHeader const header(TestnetHeader(), "testnet_ecblobs.h");
    EpochController::test::TempDir const dir;
    for (Blob const& blob : header.GetBlobs()) {
        // Constant blobs carry no relocation table to compare.
        if (!blob.relocatable) {
            continue;
        }
        SCOPED_TRACE(blob.name);
        // Binary reads only from a file, so each image goes through the same temporary file,
        // overwritten on each turn.
        EpochController::test::WriteBytes(dir.File("image.bin"), blob.image);
        EpochController::Binary binary;
        binary.FromFile(dir.File("image.bin"));
        EXPECT_EQ(binary.GetProgram().size(), blob.ProgramWords());
        // The counts must match before each symbol is looked up, or a missing entry would go
        // unreported.
        ASSERT_EQ(binary.GetRelocTable().size(), blob.relocations.size());
        for (BlobRelocation const& relocation : blob.relocations) {
            EXPECT_EQ(binary.GetRelocIdx(relocation.symbol), relocation.index);
        }
    }
}

// Writes a three-word program as C with SaveC and reads it back. The whole saved file, header
// included, must come back as one constant blob named after the array.
TEST(BlobHeaderReaderTest, AnArrayThatSaveCWroteIsOneBlobWithItsWholeFile)
{
    EpochController::Binary binary;
    for (uint32_t const word : {0x3Du, 0x0C0C7C00u, 0x10u}) {
        binary.AddWord(word);
    }
    binary.AddDebugInfo(0, "start");
    std::ostringstream text;
    binary.GetBinaryFile(false).SaveC("program", "const", true, true, false, text);
    BlobHeader const header(text.str(), "program.c");
    ASSERT_EQ(header.GetBlobs().size(), 1u);
    Blob const& blob = header.GetBlobs().front();
    EXPECT_EQ(blob.name, "program");
    EXPECT_FALSE(blob.relocatable);
    EXPECT_EQ(blob.image, binary.GetBinaryFile(false).GetBytes());
    // ProgramWords gives the 3 added words, even though the image holds the whole file.
    EXPECT_EQ(blob.ProgramWords(), 3u);
}

// Find accepts either a blob's name or its array's name. An unknown name throws a BaseError that
// lists the blobs in Names() order.
TEST(BlobHeaderReaderTest, FindsABlobByNameOrArrayAndListsTheBlobsOtherwise)
{
    BlobHeader const header(TestnetHeader(), "testnet_ecblobs.h");
    EXPECT_EQ(header.Find("_ec_blob_9").array, "_ec_blob_9_reloc");
    EXPECT_EQ(header.Find("_ec_blob_9_reloc").name, "_ec_blob_9");
    try {
        // The fixture holds blobs 1, 3, 6, 9 and 12, so 2 is absent.
        header.Find("_ec_blob_2");
        // Reached only if Find returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (BaseError const& error) {
        EXPECT_EQ(Messages(error), "Blob '_ec_blob_2' is not in 'testnet_ecblobs.h', which holds _ec_blob_1, "
                                   "_ec_blob_3, _ec_blob_6, _ec_blob_9, _ec_blob_12");
    }
}

TEST(BlobHeaderReaderTest, HeadersWithoutImagesOrWithTwoImagesOfABlobAreRefused)
{
    struct Row {
        std::string text;
        std::string message;
    };
    // The first row has only an array without values. In the second, b and b_reloc both name blob
    // b. The third is a syntax error from the array reader, passed through with its own message.
    std::vector<Row> const rows{
        {"#include <stdint.h>\nstatic uint64_t _b[3];\n",
         "'h.h' holds no EC program: it defines no uint64_t array with values"},
        {"const uint64_t b [] = { 1 };\nconst uint64_t b_reloc [] = { 1 };\n",
         "Blob 'b' is defined twice in 'h.h', by arrays 'b' and 'b_reloc'"},
        {"const uint64_t b [] = { 1 ;\n", "Expected either ',' or '}' instead of ';'"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            // The constructor itself parses and throws, so the header object is never used.
            BlobHeader const header(row.text, "h.h");
            ADD_FAILURE() << "no error";
        } catch (BaseError const& error) {
            EXPECT_EQ(Messages(error), row.message);
        }
    }
}

// The blob named B_reloc (array B_reloc_reloc) is found by its name, not taken for the array of blob B.
TEST(BlobHeaderReaderTest, ANameWinsOverAnArrayOfTheSameName)
{
    // Array B_reloc defines blob B and array B_reloc_reloc defines blob B_reloc, so "B_reloc" is
    // both a name and an array.
    std::string const text = "static const uint64_t B_reloc [] = { 0x1 };\n"
                             "static const uint64_t B_reloc_reloc [] = { 0x2 };\n";
    BlobHeader const header(text, "x.h");
    EXPECT_EQ(header.Names(), "B, B_reloc");
    // The blob named B_reloc is chosen before the array B_reloc of blob B.
    EXPECT_EQ(header.Find("B_reloc").array, "B_reloc_reloc");
    EXPECT_EQ(header.Find("B").array, "B_reloc");
    EXPECT_EQ(header.Find("B_reloc_reloc").name, "B_reloc");
}

}  // namespace
