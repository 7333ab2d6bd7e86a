/*
 * Feeds byte strings in UTF-8, UTF-16, UTF-32 and Windows-1252 to DecodedInput and compares the
 * text it serves, or the error it gives, with texts written out here. The helpers build the bytes,
 * and a table of cases fixes what each kind of first line leads to. Later tests repeat the work in
 * blocks of a few bytes, with seeks back and read errors, to show that cuts between reads change
 * nothing. The same bytes then go through the delimited and the dialogue readers, whose results
 * must match those of the plain UTF-8 file. The last test covers how control characters from the
 * input are escaped in messages.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/delimited_outcome.h"
#include "support/failing_buffer.h"
#include "support/same_value.h"
#include "zeli/base/visible_text.h"
#include "zeli/dataset/text_encoding.h"
#include "zeli/delimited/delimited_internal.h"
#include "zeli/delimited/delimited_reader.h"
#include "zeli/fixed_layout/reader.h"
#include "zeli/fixed_layout/reader_internal.h"

namespace {

using namespace std::string_literals;
using zeli::DecodedInput;
using zeli::HeaderUse;
using zeli::TextEncoding;
using zeli::testing::Bits;

// A block of 1 holds no whole UTF-16 unit, and a block of 2 holds a unit but no surrogate pair.
// The odd sizes also cut units in half: with 3, the first block ends inside the first unit after
// the two-byte mark.
constexpr size_t kSmallBlocks[] = {1, 2, 3, 5, 7};

// The bytes of `text` in UTF-16, with the byte-order mark or without.
std::string Utf16(std::u16string_view text, TextEncoding byteOrder, bool mark = true) {
  // Whatever isn't big-endian is written as little-endian, so callers pass one of the two UTF-16
  // values.
  const bool big = byteOrder == TextEncoding::kUtf16BigEndian;
  std::string bytes;
  if (mark) bytes = big ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    // Units are split as they come, without checking surrogates, which lets the cases build broken
    // pairs. For é, U+00E9, the high byte is 00 and the low byte E9: little-endian writes E9 00,
    // big-endian 00 E9.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big ? high : low;
    bytes += big ? low : high;
  }
  return bytes;
}

std::string Utf16Le(std::u16string_view text) { return Utf16(text, TextEncoding::kUtf16LittleEndian); }
std::string Utf16Be(std::u16string_view text) { return Utf16(text, TextEncoding::kUtf16BigEndian); }

// As the readers read: istream::read, which turns a read error into badbit.
std::string ReadAll(std::istream& stream) {
  std::string text;
  // The last read usually comes up short and fails, yet still delivers bytes, hence the test of
  // gcount: 12 bytes arrive as 5, 5 and 2, and the next call gives 0 and ends the loop. The stream
  // is left with failbit set, so a caller that wants to seek must clear it first.
  char chunk[5];
  while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) text.append(chunk, static_cast<size_t>(stream.gcount()));
  return text;
}

std::string FileText(const char* name) {
  // Opened in binary so that the bytes arrive unchanged on Windows too. A file that can't be
  // opened gives an empty string rather than a failure here.
  std::ifstream file(std::string(ZELI_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  return ReadAll(file);
}

// An ASCII file with CR LF line ends, as UTF-16 units.
std::u16string WideWithCrLf(const std::string& ascii) {
  // Each char is widened by a plain cast, which is right for ASCII only: a byte from 0x80 up may
  // be negative and would become another unit. "a\nb" gives the four units a, CR, LF, b.
  std::u16string wide;
  for (const char c : ascii) {
    if (c == '\n') wide += u'\r';
    wide += static_cast<char16_t>(c);
  }
  return wide;
}

// ---- What the first bytes tell, and the text served. ----

struct DecodingCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string bytes;
  // Compared only when the file is read; in the error cases this value and the text are never
  // looked at.
  TextEncoding encoding;
  std::string text;                     // the UTF-8 served, when the file is read
  // Also chooses the branch of the test: an empty list means the file must be read, a filled one
  // that it must be refused.
  std::vector<std::string> errorWords;  // else what the message must say
};

class Decoding : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(Decoding, ServesUtf8OrSaysHowToSaveIt) {
  const DecodingCase& c = GetParam();
  std::istringstream raw(c.bytes);
  DecodedInput decoded(raw, "data set.csv");
  if (!c.errorWords.empty()) {
    // The error must be there straight after construction, before anything is read from Stream().
    // ASSERT stops the test here, since the next line dereferences it.
    ASSERT_TRUE(decoded.Error().has_value());
    const zeli::DataSetError& error = *decoded.Error();
    EXPECT_EQ(error.line, 1);
    EXPECT_FALSE(error.hint.empty());
    const std::string message = error.Message();
    EXPECT_NE(message.find("\"data set.csv\""), std::string::npos) << message;
    for (const std::string& word : c.errorWords) EXPECT_NE(message.find(word), std::string::npos) << word << " in " << message;
    EXPECT_EQ(message.find("--"), std::string::npos) << "a front's option in the core: " << message;
    return;
  }
  // The message after << is built only when the assertion fails, so Error() is never dereferenced
  // while it is empty.
  ASSERT_FALSE(decoded.Error().has_value()) << decoded.Error()->Message();
  EXPECT_EQ(decoded.Encoding(), c.encoding);
  EXPECT_EQ(ReadAll(decoded.Stream()), c.text);
}

// Shared by both byte orders, so each must produce all four phrases.
const std::vector<std::string> kUtf16WithoutMark = {"UTF-16", "byte-order mark", "line 1", "CSV UTF-8 (Comma delimited)"};
const std::vector<std::string> kUtf32 = {"UTF-32", "Save the file as UTF-8"};

// UTF-32's little-endian mark begins with UTF-16's FF FE, so the two zero bytes after it must
// decide. Literals holding zero bytes need the s suffix, or they would end at the first zero.
// Literals are split after \xD83D and \xDE00 because the b that follows would be read as another
// hex digit. A broken surrogate costs one U+FFFD and its neighbour survives: in D83D D83D DE00 the
// first is replaced and the other two make U+1F600. An odd last byte adds a U+FFFD of its own.
INSTANTIATE_TEST_SUITE_P(
    FirstBytes, Decoding,
    ::testing::Values(
        DecodingCase{"Utf8", "id,pIC50\n1,2\n", TextEncoding::kUtf8, "id,pIC50\n1,2\n", {}},
        DecodingCase{"Utf8WithMark", "\xEF\xBB\xBFid,pIC50\r\n1,2\r\n", TextEncoding::kUtf8WithBom, "id,pIC50\r\n1,2\r\n", {}},
        DecodingCase{"EmptyFile", "", TextEncoding::kUtf8, "", {}},
        DecodingCase{"Utf16MarkAlone", "\xFF\xFE", TextEncoding::kUtf16LittleEndian, "", {}},
        DecodingCase{"Utf8Header", "id,données,Ж\n1,2,3\n", TextEncoding::kUtf8, "id,données,Ж\n1,2,3\n", {}},
        // Ids in another code page are the reader's to show: only line 1 is looked at.
        DecodingCase{"Windows1252BelowLine1", "id,x\n\xE9t\xE9,2\n", TextEncoding::kUtf8, "id,x\n\xE9t\xE9,2\n", {}},
        DecodingCase{"Utf16LeAccents", Utf16Le(u"id,Activité\r\n"), TextEncoding::kUtf16LittleEndian, "id,Activité\r\n", {}},
        DecodingCase{"Utf16BeCyrillic", Utf16Be(u"Активность\n"), TextEncoding::kUtf16BigEndian, "Активность\n", {}},
        DecodingCase{"Utf16LeSurrogatePair", Utf16Le(u"a😀b"), TextEncoding::kUtf16LittleEndian, "a😀b", {}},
        DecodingCase{"Utf16BeSurrogatePair", Utf16Be(u"😀"), TextEncoding::kUtf16BigEndian, "😀", {}},
        DecodingCase{"HighSurrogateBeforeALetter", Utf16Le(u"a\xD83D" u"b"), TextEncoding::kUtf16LittleEndian, "a\uFFFDb", {}},
        DecodingCase{"TwoHighSurrogatesThenALow", Utf16Le(u"\xD83D\xD83D\xDE00"), TextEncoding::kUtf16LittleEndian,
                     "\uFFFD😀", {}},
        DecodingCase{"LowSurrogateAlone", Utf16Be(u"a\xDE00" u"b"), TextEncoding::kUtf16BigEndian, "a\uFFFDb", {}},
        DecodingCase{"HighSurrogateAtTheEnd", Utf16Le(u"a\xD83D"), TextEncoding::kUtf16LittleEndian, "a\uFFFD", {}},
        DecodingCase{"OddFinalByte", Utf16Le(u"ab") + "c", TextEncoding::kUtf16LittleEndian, "ab\uFFFD", {}},
        DecodingCase{"HighSurrogateThenOddByte", Utf16Le(u"a\xD83D") + "c", TextEncoding::kUtf16LittleEndian,
                     "a\uFFFD\uFFFD", {}},
        DecodingCase{"Utf16LeWithoutMark", Utf16(u"id,pIC50\r\n1,2\r\n", TextEncoding::kUtf16LittleEndian, false),
                     TextEncoding::kUtf8, "", kUtf16WithoutMark},
        DecodingCase{"Utf16BeWithoutMark", Utf16(u"CompNo,Activité\n", TextEncoding::kUtf16BigEndian, false),
                     TextEncoding::kUtf8, "", kUtf16WithoutMark},
        DecodingCase{"Utf32LeMark", "\xFF\xFE\0\0i\0\0\0d\0\0\0\n\0\0\0"s, TextEncoding::kUtf8, "", kUtf32},
        DecodingCase{"Utf32BeMark", "\0\0\xFE\xFF\0\0\0i\0\0\0\n"s, TextEncoding::kUtf8, "", kUtf32},
        DecodingCase{"Utf32BeWithoutMark", "\0\0\0i\0\0\0d\0\0\0\n"s, TextEncoding::kUtf8, "", kUtf32},
        DecodingCase{"Windows1252Header", "CompNo,Activit\xE9,MolWt\r\n1,2,3\r\n", TextEncoding::kUtf8, "",
                     {"line 1 holds \"Activit\\xE9\"", "reads as \"Activité\"", "Windows-1252",
                      "\"CSV UTF-8 (Comma delimited)\"", "Save As", "Out-File -Encoding utf8",
                      "Export-Csv -Encoding UTF8"}},
        DecodingCase{"Windows1252EuroSign", "id,\x80/kg\n", TextEncoding::kUtf8, "", {"reads as \"€/kg\""}},
        DecodingCase{"OverlongUtf8InHeader", "id,\xC0\xAF\n", TextEncoding::kUtf8, "", {"Windows-1252"}},
        DecodingCase{"Utf8CutByTheEndOfTheFile", "id,\xC3", TextEncoding::kUtf8, "", {"Windows-1252"}},
        DecodingCase{"Windows1252AfterAUtf8Mark", "\xEF\xBB\xBFid,\xE9\n", TextEncoding::kUtf8, "", {"\"\\xE9\""}}),
    [](const ::testing::TestParamInfo<DecodingCase>& info) { return std::string(info.param.name); });

// ---- Block edges: a pair, a surrogate pair or a UTF-8 sequence cut between two reads. ----

TEST(DecodingInBlocks, EveryBlockSizeServesTheSameText) {
  // The first file ends in the hard cases: a high surrogate followed by a comma, a whole pair,
  // then half a unit. The second has two pairs in a row, and the third has UTF-8 sequences of two
  // and three bytes behind a mark.
  const std::vector<std::string> files = {Utf16Le(u"Name,Активность\r\n😀,1\r\n\xD83D,2😀") + "x",
                                          Utf16Be(u"Name,pIC50\n😀😀,é\n"), "\xEF\xBB\xBFid,données\n€,1\n"};
  for (const std::string& bytes : files) {
    std::istringstream whole(bytes);
    // The reference is this same decoder with its default block size, so this test proves only
    // that sizes agree; the cases of Decoding fix the text itself.
    DecodedInput reference(whole, "f.csv");
    const std::string expected = ReadAll(reference.Stream());
    for (const size_t blockBytes : kSmallBlocks) {
      std::istringstream raw(bytes);
      DecodedInput decoded(raw, "f.csv", HeaderUse::kNamesRead, blockBytes);
      EXPECT_EQ(ReadAll(decoded.Stream()), expected) << "in blocks of " << blockBytes;
    }
  }
}

// Line 1 is judged on its first kLineOneLookBytes whatever the block size, so that reading in
// other blocks never changes the verdict.
TEST(DecodingInBlocks, LineOneIsJudgedOnTheSameBytesInAnyBlocks) {
  // Puts E9 last but one among the bytes looked at and the comma last. E9 opens a three-byte UTF-8
  // sequence, so it takes the comma, which can't continue one, to show that this isn't UTF-8.
  const std::string inside = std::string(zeli::kLineOneLookBytes - 2, 'a') + "\xE9,\n1\n";
  // Here E9 is the first byte past those looked at, so the line passes.
  const std::string beyond = std::string(zeli::kLineOneLookBytes, 'a') + "\xE9,\n1\n";
  // With blocks of 3 the verdict needs bytes gathered from many reads.
  for (const size_t blockBytes : {zeli::kDecodedBlockBytes, size_t{3}, size_t{4096}}) {
    std::istringstream insideRaw(inside), beyondRaw(beyond);
    EXPECT_TRUE(DecodedInput(insideRaw, "f.csv", HeaderUse::kNamesRead, blockBytes).Error().has_value()) << blockBytes;
    EXPECT_FALSE(DecodedInput(beyondRaw, "f.csv", HeaderUse::kNamesRead, blockBytes).Error().has_value()) << blockBytes;
  }
}

// The reader that takes its counts from the file reads it twice: the text must seek back.
TEST(DecodingInBlocks, SeeksBackToAPositionItTold) {
  // Both files serve the same text, which is why one set of expectations fits both. The literals
  // are split where a, b, c or f would otherwise extend the hex escape before it.
  for (const std::string& bytes : {Utf16Le(u"ab😀cd\néf\n"), "\xEF\xBB\xBF" "ab\xF0\x9F\x98\x80" "cd\n\xC3\xA9" "f\n"s}) {
    for (const size_t blockBytes : kSmallBlocks) {
      std::istringstream raw(bytes);
      DecodedInput decoded(raw, "f.csv", HeaderUse::kNamesRead, blockBytes);
      std::istream& text = decoded.Stream();
      char head[2];
      text.read(head, 2);
      const std::istream::pos_type mark = text.tellg();
      // Positions count bytes of the served UTF-8, without the mark. The raw offset at this point
      // would be 6 in the UTF-16 file and 5 in the UTF-8 one.
      ASSERT_EQ(mark, std::istream::pos_type(2));
      const std::string rest = ReadAll(text);
      EXPECT_EQ(rest, "\xF0\x9F\x98\x80" "cd\n\xC3\xA9" "f\n");
      // ReadAll ran into the end and left failbit set, and seekg does nothing but fail on such a
      // stream.
      text.clear();
      ASSERT_TRUE(text.seekg(mark)) << "in blocks of " << blockBytes;
      EXPECT_EQ(ReadAll(text), rest) << "in blocks of " << blockBytes;
      text.clear();
      // Position 0 is the start of the text, so the byte-order mark must not turn up in what is
      // read next.
      ASSERT_TRUE(text.seekg(0));
      EXPECT_EQ(ReadAll(text), "ab" + rest);
    }
  }
}

// A read error of the file is a read error of the text, never its end.
TEST(DecodingInBlocks, ReadErrorSetsBadBit) {
  for (const std::string& bytes : {Utf16Le(u"id,pIC50\n1,2\n3,4\n"), "id,pIC50\n1,2\n3,4\n"s}) {
    // The failures fall within the first bytes, where the encoding is still being told, past the
    // first block of 4, and just before the last byte.
    for (const size_t failAt : {size_t{1}, size_t{5}, bytes.size() - 1}) {
      zeli::testing::FailingBuffer buffer(bytes, failAt);
      std::istream raw(&buffer);
      DecodedInput decoded(raw, "f.csv", HeaderUse::kNamesRead, 4);
      // The text itself doesn't matter here. A plain end of file would leave eofbit and failbit
      // but not badbit, so badbit tells a broken read from a short file.
      ReadAll(decoded.Stream());
      EXPECT_TRUE(decoded.Stream().bad()) << "failing at " << failAt;
    }
  }
}

// ---- The readers on such files. ----

TEST(ReadersOnEncodings, Utf16WithCrLfReadsAsTheUtf8File) {
  const std::string five = FileText("five.csv");
  std::istringstream utf8(five);
  const zeli::DelimitedReadOutcome expected = zeli::ReadDelimited(utf8, "five.csv", {});
  ASSERT_TRUE(expected.dataSet.has_value());
  EXPECT_EQ(expected.dataSet->layout.encoding, TextEncoding::kUtf8);
  for (const TextEncoding byteOrder : {TextEncoding::kUtf16LittleEndian, TextEncoding::kUtf16BigEndian}) {
    // Encoding and line ends both change, yet the outcome must be described in the same words.
    // Describe therefore can't show the encoding, which is checked separately below.
    const std::string bytes = Utf16(WideWithCrLf(five), byteOrder);
    for (const size_t blockBytes : {zeli::kDelimitedBlockBytes, size_t{3}}) {
      std::istringstream input(bytes);
      const zeli::DelimitedReadOutcome outcome = zeli::ReadDelimitedInBlocks(input, "five.csv", {}, blockBytes);
      EXPECT_EQ(zeli::testing::Describe(outcome), zeli::testing::Describe(expected));
      ASSERT_TRUE(outcome.dataSet.has_value());
      EXPECT_EQ(outcome.dataSet->layout.encoding, byteOrder);
    }
    // The loop used up its own streams, so the header gets a new one. The exact names show that no
    // mark sticks to "CompNo" and no carriage return to "Descriptor1".
    std::istringstream header(bytes);
    EXPECT_EQ(zeli::ReadDelimitedHeader(header, {}), (std::vector<std::string>{"CompNo", "pIC50", "Descriptor1"}));
  }
}

// The dialogue's reader, with its counts typed and taken from the file (which reads it twice).
TEST(ReadersOnEncodings, DialogueReadsUtf16AsTheUtf8File) {
  const std::string five = FileText("five.csv");
  const std::string bytes = Utf16Le(WideWithCrLf(five));
  for (const bool countsTyped : {true, false}) {
    // Typed counts are five compounds and one descriptor. With nullopt the reader takes them from
    // the file, and so depends on the decoded text seeking back to its start.
    const std::optional<zeli::DataSetCounts> counts =
        countsTyped ? std::optional(zeli::DataSetCounts{5, 1}) : std::nullopt;
    std::istringstream utf8(five);
    // Read with the same counts as the UTF-16 file, so that only encoding, line ends and block
    // size differ between the two results.
    const zeli::ReadOutcome expected = zeli::ReadCompoundTableInBlocks(utf8, "five.csv", counts, zeli::kReadBlockBytes);
    ASSERT_FALSE(expected.Failed()) << expected.ErrorMessage();
    for (const size_t blockBytes : {zeli::kReadBlockBytes, size_t{3}}) {
      std::istringstream input(bytes);
      const zeli::ReadOutcome outcome = zeli::ReadCompoundTableInBlocks(input, "five.csv", counts, blockBytes);
      ASSERT_FALSE(outcome.Failed()) << outcome.ErrorMessage();
      EXPECT_EQ(Bits(outcome.table.Descriptors()), Bits(expected.table.Descriptors()));
      EXPECT_EQ(Bits(outcome.table.Activities()), Bits(expected.table.Activities()));
      EXPECT_EQ(Bits(outcome.table.CompoundNumbers()), Bits(expected.table.CompoundNumbers()));
    }
  }
}

// The delimited reader takes line 1's names, so a Windows-1252 header ends its reading with that
// one error; the dialogue's reader discards line 1, and reads the file.
TEST(ReadersOnEncodings, Windows1252HeaderMattersOnlyWhereNamesAreRead) {
  const std::string file = "CompNo,pIC50,Activit\xE9\n101,7.2,0\n102,6.8,7\n";
  std::istringstream delimitedInput(file);
  const zeli::DelimitedReadOutcome delimited = zeli::ReadDelimited(delimitedInput, "odd.csv", {});
  EXPECT_FALSE(delimited.dataSet.has_value());
  ASSERT_EQ(delimited.errors.size(), 1u);
  EXPECT_NE(delimited.errors[0].Message().find("Windows-1252"), std::string::npos);
  std::istringstream headerInput(file);
  EXPECT_TRUE(zeli::ReadDelimitedHeader(headerInput, {}).empty());

  std::istringstream dialogueInput(file);
  const zeli::ReadOutcome dialogue = zeli::ReadCompoundTable(dialogueInput, "odd.csv");
  EXPECT_FALSE(dialogue.Failed()) << dialogue.ErrorMessage();
  EXPECT_EQ(dialogue.table.CompoundCount(), 2);
}

// A file the text can't be told of is refused by both readers with the one encoding error.
TEST(ReadersOnEncodings, Utf16WithoutMarkIsOneErrorForBothReaders) {
  const std::string file = Utf16(u"CompNo,pIC50,D1\r\n1,2,3\r\n", TextEncoding::kUtf16LittleEndian, false);
  std::istringstream delimitedInput(file);
  const zeli::DelimitedReadOutcome delimited = zeli::ReadDelimited(delimitedInput, "wide.csv", {});
  ASSERT_EQ(delimited.errors.size(), 1u);
  EXPECT_NE(delimited.errors[0].statement.find("UTF-16"), std::string::npos);
  std::istringstream dialogueInput(file);
  const zeli::ReadOutcome dialogue = zeli::ReadCompoundTable(dialogueInput, "wide.csv", {1, 1});
  ASSERT_EQ(dialogue.errors.size(), 1u);
  EXPECT_NE(dialogue.errors[0].statement.find("UTF-16"), std::string::npos);
}

// A file that is no text is named as what it is, with the way to a table of text, wherever its
// bytes are read in small blocks; the dialogue's reading is left as it was.
TEST(ReadersOnEncodings, FilesThatAreNoTextAreNamed) {
  // Three cases share this start, so only what follows it can tell a workbook, a spreadsheet and
  // any other archive apart.
  const std::string zipHeader = "PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0"s;
  const struct {
    const char* name;
    std::string bytes;
    std::string kind;
    std::string way;
  } cases[] = {
      {"gzip", "\x1F\x8B\x08\0\0\0\0\0\0\x03\xAB\xCD"s, "a gzip-compressed file", "Unpack it first"},
      {"an Excel workbook", zipHeader + "[Content_Types].xml\xAB\xCD...xl/workbook.xml", "an Excel workbook (xlsx)",
       "Save the table as CSV"},
      {"an OpenDocument spreadsheet", zipHeader + "mimetypeapplication/vnd.oasis.opendocument.spreadsheet",
       "an OpenDocument spreadsheet (ods)", "Save the table as CSV"},
      {"another zip archive", zipHeader + "data.csv\xAB\xCD", "a zip archive", "Unpack it first"},
      {"an old Excel workbook", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0"s, "an Excel .xls workbook", "Save the table as CSV"},
      {"a PDF document", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", "a PDF document", "table of text"},
      {"a PNG image", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "a PNG image", "table of text"},
      {"a JPEG image", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "a JPEG image", "table of text"},
      {"a GIF image", "GIF89a\x01\0\x01\0"s, "a GIF image", "table of text"},
      {"xz", "\xFD" "7zXZ\0\0\x04"s, "an xz-compressed file", "Unpack it first"},
      {"control bytes in line 1", "id,act\x01\x02,D\n1,2,3\n", "not text", "table of text"},
  };
  for (const auto& c : cases) {
    // With blocks of 1 and 7 the old Excel signature of eight bytes doesn't fit in one block, so
    // the kind has to be told from bytes gathered over several reads.
    for (const size_t block : {size_t{1}, size_t{7}, zeli::kDelimitedBlockBytes}) {
      std::istringstream input(c.bytes);
      const zeli::DelimitedReadOutcome outcome = zeli::ReadDelimitedInBlocks(input, "data.csv", {}, block);
      ASSERT_EQ(outcome.errors.size(), 1u) << c.name;
      const zeli::DataSetError& error = outcome.errors[0];
      // A result of 0 means that the statement begins with these words, not merely that it holds
      // them.
      EXPECT_EQ(error.statement.find("the file is " + c.kind), 0u) << c.name << ": " << error.statement;
      EXPECT_NE(error.hint.find(c.way), std::string::npos) << c.name << ": " << error.hint;
      // Bytes such as a JPEG's FF D8 aren't UTF-8 either, so the check for a Windows-1252 header
      // could claim them; the kind of file must win.
      EXPECT_EQ(error.Message().find("Windows-1252"), std::string::npos) << c.name;
    }
  }
  // Text with a control byte past line 1 is text: its field is refused in place.
  std::istringstream laterControl("id,act,D\n1,2,3\n2,3,\x01\n");
  const zeli::DelimitedReadOutcome field = zeli::ReadDelimited(laterControl, "data.csv", {});
  ASSERT_FALSE(field.errors.empty());
  EXPECT_EQ(field.errors[0].line, 3);
  std::istringstream gzip("\x1F\x8B\x08\0\0\0\0\0"s);
  const DecodedInput discarded(gzip, "data.csv", HeaderUse::kDiscarded);
  EXPECT_FALSE(discarded.Error());
}

// ---- Texts from the input shown in messages: nothing that drives or reorders the terminal. ----

TEST(VisibleText, EscapesBidirectionalControlsAsC1ControlsAre) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  // Each byte of an escaped character is written as \xNN: U+202E is E2 80 AE in UTF-8 and shows as
  // twelve characters. The neighbours probe the edges of the ranges: U+202F follows U+202E, U+200D
  // precedes U+200E and U+061B precedes U+061C.
  const Case cases[] = {
      {"a\u202Eb", "a\\xE2\\x80\\xAEb"},  // right-to-left override
      {"\u202A\u202B\u202C\u202D", "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"},
      {"\u2066x\u2069", "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},  // isolates
      {"\u2067\u2068", "\\xE2\\x81\\xA7\\xE2\\x81\\xA8"},
      {"\u200E\u200F", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F"},  // marks
      {"\u061C", "\\xD8\\x9C"},                              // Arabic letter mark
      {"\xC2\x9B", "\\xC2\\x9B"},                            // C1 CSI, as before
      // Their neighbours are ordinary text and stay.
      {"\u2010\u202F\u061B\u200D", "\u2010\u202F\u061B\u200D"},
      {"Activité ж", "Activité ж"},
  };
  for (const Case& c : cases) {
    // The limit of 100 lies above the longest escaped text here, 48 characters, so nothing is
    // shortened. VisibleMessage escapes in the same way but adds no quotes.
    EXPECT_EQ(zeli::QuoteVisible(c.text, 100), "\"" + std::string(c.shown) + "\"") << c.shown;
    EXPECT_EQ(zeli::QuotePath(c.text, 100), "\"" + std::string(c.shown) + "\"") << c.shown;
    EXPECT_EQ(zeli::VisibleMessage(c.text), c.shown) << c.shown;
  }
}

}  // namespace
