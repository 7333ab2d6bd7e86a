/*
 * Reads fields one at a time from a stream through a sliding buffer whose unread bytes lie between
 * pos_ and end_. Scans keep offsets from pos_ rather than pointers, because Refill moves the
 * unread bytes to the front and may reallocate. Next finds a field's end through FindStop or
 * ReadQuoted, and Finish then consumes it and counts the line. A field's text is a view into the
 * buffer or into unescaped_, so it must be used or copied before reading on. DetectDelimiter only
 * looks ahead; SetDelimiter has to be called with its result before Next can use it.
 */
#include "zeli/delimited/delimited_fields.h"

#include <algorithm>
#include <cstring>

namespace zeli::delimited {

namespace {

// Where char is signed, a byte from 0x80 up is negative and would index before the start of the
// tables.
inline unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

FieldReader::FieldReader(std::istream& stream, size_t blockBytes, char delimiter)
    : stream_(stream), blockBytes_(std::max<size_t>(blockBytes, 1)) {
  SetDelimiter(delimiter);
}

// Clearing stops_ forgets an earlier delimiter. A tab used as delimiter is not a blank within a
// record, or empty fields would be skipped; it still is one in lineBlanks_, so a line of tabs
// alone counts as blank.
void FieldReader::SetDelimiter(char delimiter) {
  delimiter_ = delimiter;
  stops_.fill(false);
  stops_[Byte(delimiter)] = true;
  stops_['\n'] = true;
  for (const char c : {' ', '\t', '\v', '\f', '\r'}) {
    lineBlanks_[Byte(c)] = true;
    blanks_[Byte(c)] = c != delimiter;
  }
}

// Consumes nothing and returns the offset of the unquoted line feed, the limit or the end of the
// data. A doubled quote flips `quoted` twice and so changes nothing.
size_t FieldReader::CountDelimiters(size_t offset, size_t limit, std::array<size_t, 3>& counts) {
  constexpr std::array<char, 3> kCandidates = {',', ';', '\t'};
  bool quoted = false;
  for (;;) {
    for (; pos_ + offset < end_ && offset < limit; ++offset) {
      const char c = buffer_[pos_ + offset];
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '\n') break;
      for (size_t k = 0; k < kCandidates.size(); ++k) counts[k] += c == kCandidates[k];
    }
    if (offset >= limit || (pos_ + offset < end_ && buffer_[pos_ + offset] == '\n') || !Refill()) return offset;
  }
}

FieldReader::DelimiterGuess FieldReader::DetectDelimiter(size_t mostBytes, bool commaAllowed) {
  constexpr std::array<char, 3> kCandidates = {',', ';', '\t'};
  std::array<size_t, 3> counts{};
  const size_t lineEnd = CountDelimiters(0, mostBytes, counts);
  if (!commaAllowed && (counts[1] > 0 || counts[2] > 0)) counts[0] = 0;
  const char likeliest = Likeliest(counts, kCandidates);
  const size_t most = *std::max_element(counts.begin(), counts.end());
  if (most == 0 || std::count(counts.begin(), counts.end(), most) < 2) return {likeliest, {}, 0};
  // A record split into as many fields as line 1 by one of them alone tells which it is.
  std::array<size_t, 3> next{};
  if (pos_ + lineEnd < end_ && buffer_[pos_ + lineEnd] == '\n') CountDelimiters(lineEnd + 1, lineEnd + 1 + mostBytes, next);
  std::string tied;
  std::string settling;
  for (size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] == most) tied += kCandidates[k];
    if (counts[k] == most && next[k] == most) settling += kCandidates[k];
  }
  if (settling.size() == 1) return {settling.front(), {}, 0};
  return {likeliest, tied, most};
}

int64_t FieldReader::SkipCommentLines(std::string& lastComment, int64_t& lastLine) {
  int64_t comments = 0;
  for (;;) {
    if (pos_ == end_ && !Refill()) return comments;
    if (buffer_[pos_] != '#') {
      // Blank lines after comments belong to the block above the header.
      if (comments == 0 || (!lineBlanks_[Byte(buffer_[pos_])] && buffer_[pos_] != '\n')) return comments;
      size_t offset = 0;
      for (;;) {
        while (pos_ + offset < end_ && lineBlanks_[Byte(buffer_[pos_ + offset])]) ++offset;
        if (pos_ + offset < end_ || !Refill()) break;
      }
      // Blanks before text belong to that line, so pos_ stays at its start.
      if (pos_ + offset == end_ || buffer_[pos_ + offset] != '\n') return comments;
      pos_ += offset + 1;
      ++line_;
      continue;
    }
    size_t offset = 0;
    for (;;) {
      const void* const lineFeed = std::memchr(buffer_.data() + pos_ + offset, '\n', end_ - pos_ - offset);
      if (lineFeed != nullptr) {
        offset = static_cast<size_t>(static_cast<const char*>(lineFeed) - (buffer_.data() + pos_));
        break;
      }
      offset = end_ - pos_;
      if (!Refill()) break;
    }
    // Copied, because a later Refill overwrites the buffer. The '#' is kept and a carriage return
    // dropped.
    lastComment.assign(buffer_.data() + pos_, offset);
    if (!lastComment.empty() && lastComment.back() == '\r') lastComment.pop_back();
    lastLine = line_;
    ++comments;
    pos_ += offset;
    if (pos_ < end_) {
      ++pos_;  // the line feed
      ++line_;
    }
  }
}

// The strict comparison gives ties, and a line with no candidate at all, to the earliest: {2, 2,
// 0} yields ','.
char FieldReader::Likeliest(const std::array<size_t, 3>& counts, const std::array<char, 3>& candidates) {
  size_t best = 0;
  for (size_t k = 1; k < counts.size(); ++k) {
    if (counts[k] > counts[best]) best = k;
  }
  return candidates[best];
}

// The factor of 4 keeps ordinary growth from being undone at each block: with nothing kept and
// blocks of 1000 bytes, a buffer of 4000 stays and one of 5000 shrinks to 1000.
void FieldReader::GiveBackRoom() {
  const size_t kept = end_ - pos_;
  if (pos_ > 0) {
    // Once per block at most: a field longer than a block stays at the front while it grows.
    std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
    pos_ = 0;
    end_ = kept;
  }
  // Once a long field is handed out its room is given back: a file of one 100 MB field must
  // not hold that much again for the rest of the reading.
  if (buffer_.size() > 4 * (kept + blockBytes_)) {
    buffer_.resize(kept + blockBytes_);
    buffer_.shrink_to_fit();
  }
}

// Returns true only if new bytes arrived, and invalidates pointers into the buffer when it reads.
// At least doubling on growth keeps the copying for a long field in proportion to its length.
bool FieldReader::Refill() {
  if (streamEnded_) return false;
  GiveBackRoom();
  const size_t kept = end_ - pos_;
  if (buffer_.size() < kept + blockBytes_) buffer_.resize(std::max(kept + blockBytes_, 2 * buffer_.size()));
  stream_.read(buffer_.data() + kept, static_cast<std::streamsize>(blockBytes_));
  const size_t got = static_cast<size_t>(stream_.gcount());
  if (stream_.bad()) {
    readFailed_ = true;
    streamEnded_ = true;
  } else if (got < blockBytes_) {
    streamEnded_ = true;
  }
  end_ = kept + got;
  return got > 0;
}

// Loops because a block may be smaller than the three bytes of the mark. It makes sense only
// before anything else is read.
void FieldReader::SkipByteOrderMark() {
  while (end_ - pos_ < 3 && Refill()) {
  }
  if (end_ - pos_ >= 3 && std::memcmp(buffer_.data() + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
}

bool FieldReader::AtFileEnd() {
  if (pos_ == end_) Refill();
  return pos_ == end_;
}

// On true, pos_ stays at the start of the line, leading blanks included.
bool FieldReader::SkipBlankLines() {
  for (;;) {
    size_t offset = 0;
    for (;;) {
      const char* const data = buffer_.data();
      while (pos_ + offset < end_ && lineBlanks_[Byte(data[pos_ + offset])]) ++offset;
      if (pos_ + offset < end_ || !Refill()) break;
    }
    if (pos_ + offset == end_) {
      pos_ = end_;
      return false;
    }
    if (buffer_[pos_ + offset] != '\n') return true;
    pos_ += offset + 1;
    ++line_;
  }
}

// The stop itself is not consumed. Pointers are taken anew in each round, since Refill may have
// moved the data.
size_t FieldReader::FindStop(size_t offset) {
  for (;;) {
    const char* const start = buffer_.data() + pos_;
    const char* p = start + offset;
    const char* const end = buffer_.data() + end_;
    while (p != end && !stops_[Byte(*p)]) ++p;
    offset = static_cast<size_t>(p - start);
    if (p != end || !Refill()) return offset;
  }
}

size_t FieldReader::SkipBlanks(size_t offset) {
  for (;;) {
    const char* const data = buffer_.data();
    while (pos_ + offset < end_ && blanks_[Byte(data[pos_ + offset])]) ++offset;
    if (pos_ + offset < end_ || !Refill()) return offset;
  }
}

// The end of the data is tested first, as no byte may be read there. After "a," at the end of the
// file, the next call of Next gives an empty field ending in kFile.
void FieldReader::Finish(Field& field, size_t stop) {
  if (pos_ + stop == end_) {
    field.end = FieldEnd::kFile;
    pos_ = end_;
    return;
  }
  if (buffer_[pos_ + stop] == delimiter_) {
    field.end = FieldEnd::kDelimiter;
  } else {
    field.end = FieldEnd::kLine;
    ++line_;
  }
  pos_ += stop + 1;
}

void FieldReader::Next(Field& field) {
  field.line = line_;
  field.afterQuote = {};
  field.quoted = false;
  field.unclosed = false;
  // Blanks may stand before an opening quote. Most fields begin with neither.
  const bool plain = pos_ < end_ && !blanks_[Byte(buffer_[pos_])] && buffer_[pos_] != '"';
  const size_t first = plain ? 0 : SkipBlanks(0);
  if (pos_ + first < end_ && buffer_[pos_ + first] == '"') {
    ReadQuoted(field, first + 1);
    return;
  }
  const size_t stop = FindStop(first);
  // Blanks around an unquoted text stay in it, including the '\r' of a CRLF line end. The view is
  // formed after the last possible Refill.
  field.text = {buffer_.data() + pos_, stop};
  Finish(field, stop);
}

void FieldReader::ReadQuoted(Field& field, size_t contentStart) {
  field.quoted = true;
  bool doubled = false;
  size_t offset = contentStart;
  size_t closing = 0;
  for (;;) {
    const char* const start = buffer_.data() + pos_;
    const size_t left = end_ - pos_ - offset;
    const void* const quote = left > 0 ? std::memchr(start + offset, '"', left) : nullptr;
    if (quote == nullptr) {
      offset = end_ - pos_;
      if (Refill()) continue;
      // The rest of the file becomes the text, with doubled quotes left as they are.
      field.unclosed = true;
      field.text = {buffer_.data() + pos_ + contentStart, offset - contentStart};
      line_ += std::count(field.text.begin(), field.text.end(), '\n');
      field.end = FieldEnd::kFile;
      pos_ = end_;
      return;
    }
    offset = static_cast<size_t>(static_cast<const char*>(quote) - start);
    // The byte after the quote tells a closing quote from a doubled one.
    if (pos_ + offset + 1 == end_ && Refill()) continue;
    // In "a""b" with its enclosing quotes, the quote at offset 2 is followed by another, so the
    // search resumes at 4 and finds the closing one at 5.
    if (pos_ + offset + 1 < end_ && buffer_[pos_ + offset + 1] == '"') {
      doubled = true;
      offset += 2;
      continue;
    }
    closing = offset;
    break;
  }
  // Blanks may follow the closing quote; anything else up to the field's end is a mistake.
  const size_t after = SkipBlanks(closing + 1);
  // A '\r' before the line feed counts as a blank, so afterQuote stays empty for CRLF files.
  size_t stop = after;
  if (pos_ + after < end_ && !stops_[Byte(buffer_[pos_ + after])]) stop = FindStop(after);
  const char* const start = buffer_.data() + pos_;
  field.afterQuote = {start + after, stop - after};
  const std::string_view content(start + contentStart, closing - contentStart);
  // Line feeds inside the quotes are counted here; Finish adds the one that ends the record.
  line_ += std::count(content.begin(), content.end(), '\n');
  if (doubled) {
    unescaped_.clear();
    for (size_t k = 0; k < content.size(); ++k) {
      unescaped_ += content[k];
      if (content[k] == '"') ++k;  // the second of the pair
    }
    field.text = unescaped_;
  } else {
    field.text = content;
  }
  Finish(field, stop);
}

}  // namespace zeli::delimited
