// The file forms by extension, shared by Binary::ToFile and the ecforge tool, and the suffix test
// they rest on.
#include <string>

#include <gtest/gtest.h>

#include "file_forms.h"
#include "strkit.h"

namespace {

using EpochController::FileForm;

TEST(FileForms, ExtensionNamesTheForm)
{
    struct Case {
        char const* file_name;
        FileForm form;
    };
    // Only the last extension counts and it must follow at least one character; it is compared
    // case-sensitively, so "x.BIN" is unknown.
    Case const cases[] = {
        {"x.bin", FileForm::kRaw},    {"out.c", FileForm::kCSource},   {"a/b.s", FileForm::kAssembly},
        {".bin", FileForm::kUnknown}, {".c", FileForm::kUnknown},      {"x.BIN", FileForm::kUnknown},
        {"x.h", FileForm::kUnknown},  {"x.bin.c", FileForm::kCSource}, {"", FileForm::kUnknown},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(EpochController::FileFormOf(c.file_name), c.form) << c.file_name;
    }
}

TEST(FileForms, NamesAndStems)
{
    // The unknown form has an empty name.
    EXPECT_EQ(EpochController::FileFormNameOf(FileForm::kRaw), "bin");
    EXPECT_EQ(EpochController::FileFormNameOf(FileForm::kUnknown), "");
    // The extension is removed only when the name has that form's extension after a stem;
    // otherwise the name is returned unchanged.
    EXPECT_EQ(EpochController::WithoutExtension("dir/out.c", FileForm::kCSource), "dir/out");
    EXPECT_EQ(EpochController::WithoutExtension(".c", FileForm::kCSource), ".c");
    EXPECT_EQ(EpochController::WithoutExtension("out.bin", FileForm::kCSource), "out.bin");
}

TEST(StringUtilsEndsWith, NeedsTextBeforeTheSuffix)
{
    // A text equal to the suffix does not end with it; this rule is what makes ".bin" and ".c"
    // unknown forms.
    EXPECT_TRUE(StringUtils::EndsWith("blob_reloc", "_reloc"));
    EXPECT_FALSE(StringUtils::EndsWith("_reloc", "_reloc"));
    EXPECT_FALSE(StringUtils::EndsWith("c", ".c"));
    EXPECT_FALSE(StringUtils::EndsWith("x.cc", ".c"));
}

}  // namespace
