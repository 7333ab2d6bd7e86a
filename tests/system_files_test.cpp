// Files as the system sees them: the report's line ends, names outside ASCII, and on Windows a
// report that another program holds open. The same tests run on Linux and, built with MinGW-w64,
// under Wine.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dialogue/answers.h"
#include "zeli/base/file_path.h"
#include "zeli/dataset/data_set_file.h"
#include "zeli/fixed_layout/reader.h"
#include "zeli/index/pipeline.h"
#include "zeli/report/report.h"

namespace zeli {
namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// A scratch folder that is also the working folder, where WriteReport writes.
class SystemFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() / (std::string("zeli_system_files_") + test->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  size_t EntriesInFolder() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }

  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

TEST(WithLineEnds, EveryLineFeedAndNothingElse) {
  const struct {
    const char* text;
    const char* lineEnd;
    const char* expected;
  } cases[] = {
      {"", "\r\n", ""},
      {"no line end", "\r\n", "no line end"},
      {"a\nb\n", "\r\n", "a\r\nb\r\n"},
      {"\n\n\nsummary\n", "\r\n", "\r\n\r\n\r\nsummary\r\n"},
      {"\"two\nlines\",1\n", "\r\n", "\"two\r\nlines\",1\r\n"},  // a quoted id as a text editor shows it
      {"a\nb\n", "\n", "a\nb\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithLineEnds(c.text, c.lineEnd), c.expected) << c.text;
}

// The dialogue's report on disk: the golden bytes with this system's line ends.
TEST_F(SystemFilesTest, ReportHasTheSystemsLineEndsAndOtherwiseTheGoldenBytes) {
  std::ifstream input(std::string(ZELI_EXAMPLES_DIR) + "/five.csv", std::ios::binary);
  const ReadOutcome read = ReadCompoundTable(input, "five.csv");
  ASSERT_FALSE(read.Failed()) << read.ErrorMessage();
  ASSERT_TRUE(WriteReport(read.table, ComputeIndex(read.table.View(), 6.0f, RunOptions{})).Ok());
  const std::string written = Contents(kReportFileName);
  const std::string golden = Contents(std::string(ZELI_GOLDEN_DIR) + "/five_report.csv");
  EXPECT_EQ(written, WithLineEnds(golden, kSystemLineEnd));
  EXPECT_EQ(WithoutCarriageReturns(written), golden);
#ifdef _WIN32
  EXPECT_EQ(kSystemLineEnd, "\r\n");
#else
  EXPECT_EQ(kSystemLineEnd, "\n");
#endif
}

// Names as a person types them: accents, other scripts, spaces. Each is written, replaced and
// opened again by its UTF-8 name, and the folder holds it under that very name.
TEST_F(SystemFilesTest, NamesOutsideAsciiAreWrittenAndOpened) {
  for (const char* name : {"données.csv", "Ergebnis für Straße.csv", "отчёт.csv", "活性.csv", "π ≈ 3.csv"}) {
    ASSERT_TRUE(SaveFileReplacing(name, "first\n").Ok()) << name;
    ASSERT_TRUE(SaveFileReplacing(name, "second\n").Ok()) << name;
    std::ifstream input;
    ASSERT_TRUE(OpenDataSetFile(name, input).Ok()) << name;
    std::stringstream text;
    text << input.rdbuf();
    EXPECT_EQ(text.str(), "second\n") << name;
    input.close();
    const std::filesystem::path expected(std::u8string(reinterpret_cast<const char8_t*>(name)));
    EXPECT_TRUE(std::filesystem::exists(folder_ / expected)) << name;
    EXPECT_EQ(PathFromUtf8(name), expected) << name;
  }
  EXPECT_EQ(EntriesInFolder(), 5u);  // no temporary file left, no name spelled twice
}

TEST_F(SystemFilesTest, MissingDataSetIsNamedByTheSystemsReason) {
  std::filesystem::create_directory(PathFromUtf8("dossier.csv"));
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"absente.csv", "No such file or directory"}, {"dossier.csv", "it is a folder, not a file"}};
  for (const auto& c : cases) {
    std::ifstream input;
    const Outcome<FileIdentity> opened = OpenDataSetFile(c.name, input);
    ASSERT_FALSE(opened.Ok()) << c.name;
    EXPECT_EQ(opened.Error().kind, FileErrorKind::kOpenDataSet);
    EXPECT_EQ(opened.Error().subject, c.name);
    EXPECT_EQ(opened.Error().reason, c.reason);
    EXPECT_EQ(opened.Error().Message(), "zeli: can't open \"" + std::string(c.name) + "\": " + c.reason);
  }
}

// One file however its name is spelled, and never a file for another or for none: the dialogue
// relies on it not to write its report over the data set.
TEST_F(SystemFilesTest, SameFileHoweverNamed) {
  for (const char* name : {"data.csv", "other.csv", "données.csv"}) {
    ASSERT_TRUE(SaveFileReplacing(name, "CompNo,pIC50\n").Ok()) << name;
  }
  std::filesystem::create_directory("sub");
  // A system or account that allows no links skips the cases that need them.
  std::error_code symlinkError;
  std::filesystem::create_symlink("data.csv", "link.csv", symlinkError);
  std::error_code hardLinkError;
  std::filesystem::create_hard_link("data.csv", "hard.csv", hardLinkError);
  const bool ignoresCase = std::filesystem::exists("DATA.csv");

  struct Case {
    const char* name;
    const char* pathA;
    const char* pathB;
    bool same;
    bool possible = true;
  };
  const Case cases[] = {
      {"one name", "data.csv", "data.csv", true},
      {"./ before the name", "./data.csv", "data.csv", true},
      {"into a folder and back", "sub/../data.csv", "data.csv", true},
      {"a name outside ASCII", "./données.csv", "données.csv", true},
      {"a symbolic link", "link.csv", "data.csv", true, !symlinkError},
      {"a hard link", "hard.csv", "data.csv", true, !hardLinkError},
      {"another case", "DATA.csv", "data.csv", ignoresCase},
      {"two files of the same bytes", "other.csv", "data.csv", false},
      {"a folder and a file", "sub", "data.csv", false},
      {"a missing file", "missing.csv", "data.csv", false},
      {"a missing file twice", "missing.csv", "missing.csv", false},
      {"no name", "", "data.csv", false},
  };
  for (const Case& c : cases) {
    if (!c.possible) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSameFile(c.pathA, c.pathB), c.same);
    EXPECT_EQ(IsSameFile(c.pathB, c.pathA), c.same);
  }
}

TEST(PhysicalMemoryBytes, IsThisMachinesMemory) {
  const uint64_t bytes = PhysicalMemoryBytes();
  EXPECT_GE(bytes, uint64_t{64} << 20);
  EXPECT_LT(bytes, uint64_t{1} << 50);
}

#ifdef _WIN32
// A spreadsheet that shows the report keeps it open without letting others delete or replace
// it. The run must say so and what to do, and the earlier report must survive whole.
TEST_F(SystemFilesTest, ReportHeldOpenElsewhereIsNamedAndKept) {
  ASSERT_TRUE(SaveFileReplacing(kReportFileName, "earlier report\n").Ok());
  const HANDLE held = ::CreateFileW(PathFromUtf8(kReportFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Status saved = SaveFileReplacing(kReportFileName, "new report\n");
  ASSERT_FALSE(saved.Ok());
  const std::string message = saved.Error().Message();
  ::CloseHandle(held);
  EXPECT_NE(message.find("another program has it open"), std::string::npos) << message;
  EXPECT_NE(message.find("Close it there and run zeli again"), std::string::npos) << message;
  EXPECT_NE(message.find("Output_ZELI.csv"), std::string::npos) << message;
  EXPECT_EQ(Contents(kReportFileName), "earlier report\n");
  EXPECT_EQ(EntriesInFolder(), 1u);
  // Once the other program lets go, the next run replaces it.
  EXPECT_TRUE(SaveFileReplacing(kReportFileName, "new report\n").Ok());
  EXPECT_EQ(Contents(kReportFileName), "new report\n");
}
#endif

}  // namespace
}  // namespace zeli
