// Replays every input kept in fuzz/corpus/ through the fuzz checks, so that the seeds and each
// input that once broke an invariant stay tests in every build, with or without sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "delimited_checks.h"
#include "fuzz_checks.h"

namespace {

using Check = std::string (*)(const uint8_t*, size_t);

// The folder name serves three ends: the subfolder of ZELI_FUZZ_CORPUS_DIR to replay, the key that
// CheckOf looks up for a regression, and the last part of the test's name.
struct FuzzTarget {
  const char* folder;
  Check check;
};

// A new row needs its folder with at least one input in it, or its test fails.
constexpr FuzzTarget kTargets[] = {
    {"reader", zeli::fuzz::CheckReader},
    {"answers", zeli::fuzz::CheckAnswers},
    {"whole_run", zeli::fuzz::CheckWholeRun},
    {"delimited", zeli::fuzz::CheckDelimited},
};

Check CheckOf(std::string_view folder) {
  for (const FuzzTarget& target : kTargets) {
    // One side is a string_view, so this compares the characters and not the pointers.
    if (folder == target.folder) return target.check;
  }
  // An unknown name gives null, which the caller must test before calling through it.
  return nullptr;
}

// The length goes along with the pointer, so zero bytes inside an input reach the check. An empty
// result means that the invariants held; any other text says what broke.
std::string RunCheck(Check check, std::string_view bytes) {
  return check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// One test per target, so that each has its own time and CTest can run them side by side.
class FuzzCorpus : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzCorpus, EveryKeptInputKeepsEveryInvariant) {
  const FuzzTarget& target = GetParam();
  const std::filesystem::path folder = std::filesystem::path(ZELI_FUZZ_CORPUS_DIR) / target.folder;
  // Stops here when the folder is missing, since directory_iterator would throw.
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  // Without this flag an empty folder would pass with nothing checked.
  bool replayedAny = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Binary mode keeps CR LF and other bytes as stored where text mode would translate them.
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // EXPECT rather than ASSERT, so one failing input doesn't hide those after it.
    EXPECT_EQ(RunCheck(target.check, bytes), "") << entry.path();
    replayedAny = true;
  }
  EXPECT_TRUE(replayedAny) << "no input in " << folder;
}

// GoogleTest takes only letters, digits and underscores in these names, and each must be unique,
// so folder names have to keep to that: "whole_run" does, "whole-run" would not.
INSTANTIATE_TEST_SUITE_P(Kept, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.folder); });

// Inputs that broke an invariant, each also kept as a file in the corpus, with what they broke.
struct Regression {
  const char* target;
  // A plain literal converts only up to its first zero byte; an input holding one needs its length
  // given.
  std::string_view bytes;
  const char* broke;
};

// For "delimited" the first five bytes are settings and the rest is the file. In ",e120Name,…"
// they give the delimiter ',', errors on missing values, id column 1, activity column 2 ('2' is
// 50, and 50 % 4 = 2), and a header with nothing excluded; the file starts at "Name".
constexpr Regression kRegressions[] = {
    {"answers", "five 5 \xb1 6",
     "a refused answer was quoted with its raw bytes, so the message on standard error was not valid UTF-8"},
    {"answers", "+-0", "\"+-0\" was taken as 0 descriptors: after a '+' the digits were read with a sign again"},
    {"delimited", ",e120Name,LogP,200,1\n4,6.5,1e-3,+.5\n",
     "--id 1 chose the last column, whose header name is \"1\", and the check compared it with the strict "
     "reader's column 1 (the check's mistake: a header name is chosen before a position)"},
    {"delimited", "?E??0\nid,pIC50\na,\"6,5\"\nb,7\n",
     "decimal commas were refused with ',' given but read with ',' found in line 1, so the same file and "
     "settings gave a data set or a refusal by how the delimiter came"},
    {"delimited", std::string_view(",c12c,5,1,NA,3\nm2,6,,2,x\nm3,7,1,2,-\xFF\xFF\xFF" "3\nm4,8,N/A,4,\n", 52),
     "the column \"NA\", left out as given, was dropped for its missing values when inferred: the same columns "
     "read, but the check compared the dropped columns too (the check's mistake)"},
    {"delimited", "?E;\x12i",
     "with decimal commas and no delimiter given, an empty file was refused as empty but a lone line break as "
     "decimal commas with ',', a delimiter that a line 1 of no fields never held"},
    {"delimited", "?e??n\n",
     "without a header, a file of a line break alone gave a data set of no columns, its id column read from an "
     "empty list of names"},
};

TEST(FuzzRegressions, InputsThatOnceBrokeAnInvariantNowKeepIt) {
  for (const Regression& regression : kRegressions) {
    const Check check = CheckOf(regression.target);
    // A misspelt target ends the test here instead of calling a null pointer.
    ASSERT_NE(check, nullptr) << regression.target;
    EXPECT_EQ(RunCheck(check, regression.bytes), "") << regression.broke;
  }
}

}  // namespace
