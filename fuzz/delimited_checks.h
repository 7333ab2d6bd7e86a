// What must hold for any bytes read by the delimited reader (the command line's reader): the
// check that delimited_fuzz runs on every input it makes, and that the unit tests replay on every
// input kept in fuzz/corpus/delimited/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeli::fuzz {

// The first 5 bytes choose the options, written so that seeds read naturally (",e120"):
//   byte 0  the delimiter: ',' ';' tab '|' as themselves, any other byte one of them;
//   byte 1  the missing-value policy: 'e' error, 'c' drop-columns, 'r' drop-rows, any other byte
//           one of them; an upper-case letter (or a byte with the top bit set) adds --decimal-comma;
//   byte 2  the id column, byte 3 the activity column: '1'..'3' by number ('4' and '0' are column
//           4, beyond narrow files), 'a'..'d' by the name that column has in line 1;
//   byte 4  one excluded column: '1'..'3' or 'a'..'c' as above, '0' (or 'd', '4') none.
// A line feed right after them is skipped; the rest is the file.
//
// Checks: no exception; exactly one of a usage error, errors or a data set; every message short,
// printable and valid UTF-8, the errors in file order and at most kMostListedErrors; an accepted
// data set of finite values with an id per compound, which gives the plain step-by-step index;
// the same outcome in small blocks; the same verdict, error lines and values with CR LF line ends
// and with a final line break more; the strict reader's bits wherever both readers accept; never
// an accepted file when the stream fails before its end; a column whose header name says it is
// an id, an activity, a measurement or a class label never a descriptor unless a setting keeps it;
// with the settings chosen and with every choice left to the reader, every remedy a refusal or
// an error offers, followed, gets past it (never the same refusal, nor an error at the same
// place) without its own setting being refused.
std::string CheckDelimited(const uint8_t* data, size_t size);

}  // namespace zeli::fuzz
