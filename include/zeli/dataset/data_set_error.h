// Why a data set file could not be read, field by field, so that every front can show it its own
// way (a console line, a Python exception's attributes, a web page) without parsing text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zeli/dataset/reading_options.h"

namespace zeli {

struct DataSetError {
  std::string file;      // the file's name as given (shown escaped in the message)
  int64_t line = 0;      // 1-based; 0 when the problem has no line
  int64_t field = 0;     // 1-based field of the record; 0 when it concerns no one field
  std::string column;    // the header's name of that field, printable; may be empty
  std::string found;     // what stands there, as the message shows it ("\"abc\"", "the end of the file")
  std::string expected;  // what should stand there
  std::string hint;      // a sentence on the likely cause; may be empty
  // For a problem that is not something found in place of something expected (a read error,
  // counts that size no table): the whole statement, shown instead of found and expected.
  std::string statement;
  // Settings that would read the file as meant; the front words them (see RemedyWording).
  std::vector<Remedy> remedies;

  // "zeli: error in data set file "f.csv", line 7, field 3 (MaxEStateIndex): found X, expected Y."
  // and the hint on a line of its own.
  // `words` gives a front's spelling of a remedy ("--exclude smiles"); each follows the hint
  // with its effect.
  std::string Message(const std::function<std::string(const Remedy&)>& words = {}) const;
  // The message's first line alone: where, what was found and what was expected.
  std::string Place() const;
};

// A front's spelling of the setting a remedy changes: an option, a keyword argument, a control.
using RemedyWording = std::function<std::string(const Remedy&)>;

// "leaves it out" after the front's words: "--exclude smiles leaves it out; --id smiles takes it
// as the ids". Empty without remedies or words.
std::string RemediesSentence(const std::vector<Remedy>& remedies, const RemedyWording& words);

// Several errors of one file for a console: the first with its hint, the others a line each,
// then the summary: its heading ("by column:"), then its items indented ("column Ipc: empty in
// all 1017 records").
std::string FormatDataSetErrors(const std::vector<DataSetError>& errors, const std::vector<std::string>& summary,
                                const RemedyWording& words = {});

}  // namespace zeli
