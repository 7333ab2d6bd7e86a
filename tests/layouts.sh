#!/usr/bin/env bash
# One data set, bzr.csv, written in each layout that spreadsheets, data-frame libraries and numpy
# write, and a table of command lines run on each: with no options, and with the options a person
# would give. Every row either gives the plain file's index line, or is refused (exit 1 or 2)
# with a message that names the option that reads the file as meant. No row may give another
# number and succeed. Needs ZELI and EXAMPLES in the environment; the helpers (run, fail, ...) are
# tests/lib.sh's.
source "$(dirname "$0")/lib.sh"
: "${ZELI:?}" "${EXAMPLES:?}"
enter_scratch

cp "$EXAMPLES/bzr.csv" plain.csv
# The layouts, each from the plain file (CompNo, pActivity, 167 descriptors).
awk 'BEGIN { FS = OFS = "," } { print (NR == 1 ? "" : NR - 2), $0 }' plain.csv >pandas_index.csv
awk 'BEGIN { FS = OFS = "," } { a = $2; for (k = 2; k < NF; ++k) $k = $(k + 1); $NF = a; print }' plain.csv >activity_last.csv
# Text ids, and a column of SMILES after them that is no descriptor.
awk 'BEGIN { FS = OFS = "," } { if (NR == 1) { $1 = "Name"; s = "SMILES" } else { $1 = "BZR-" $1; s = "c1ccccc1C" NR }
  $1 = $1 OFS s; print }' plain.csv >text_ids_smiles.csv
# Numeric ids named as ids (CompNo), then SMILES: the column named as the id is the id.
awk 'BEGIN { FS = OFS = "," } { s = (NR == 1 ? "SMILES" : "c1ccccc1C" NR); $1 = $1 OFS s; print }' plain.csv >numeric_ids_smiles.csv
# Descriptors named 0 … 166, as a frame built from a numpy array names them, the ids numbers.
awk 'BEGIN { FS = OFS = "," } NR == 1 { for (k = 3; k <= NF; ++k) $k = k - 3 } { print }' plain.csv >numbered_descriptors.csv
# Every column labelled 0 … 168, numeric ids, and the same with text ids.
awk 'BEGIN { FS = OFS = "," } NR == 1 { for (k = 1; k <= NF; ++k) $k = k - 1 } { print }' plain.csv >labels.csv
awk 'BEGIN { FS = OFS = "," } NR > 1 { $1 = "BZR-" $1 } { print }' labels.csv >labels_text_ids.csv
# numpy.savetxt: no header line.
tail -n +2 plain.csv >no_header.csv
{ printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE plain.csv; } >utf16.csv
sed 's/,/;/g; s/\./,/g' plain.csv >decimal_comma.csv
{ printf '\xEF\xBB\xBF'; cat plain.csv; } >utf8_bom.csv
sed 's/$/\r/' plain.csv >crlf.csv

run plain.csv -t 7
expected=$(tail -n 1 out.txt)
# The index's own columns; the whole row, with what the index means, is what each reading must give.
if [ "$rc" -ne 0 ] || [ "$(cut -d, -f1-6 <<<"$expected")" != "7,121,42,89,7,0.4511" ]; then
  echo "FAIL: the plain file gives rc=$rc, \"$expected\""
  exit 1
fi

# FILE | OPTIONS | "same", or "fail" and what the message must name
rows=$(cat <<'TABLE'
plain.csv | | same
plain.csv | --id 1 --activity 2 | same
plain.csv | --id CompNo --activity pActivity --delimiter , | same
plain.csv | --no-header | fail --no-header is given
plain.csv | --delimiter ; | fail --delimiter ,
plain.csv | --delimiter tab | fail --delimiter ,
pandas_index.csv | | same
pandas_index.csv | --exclude 1 | same
pandas_index.csv | --id CompNo --activity pActivity | same
pandas_index.csv | --id 2 --activity 3 --exclude 1 | same
activity_last.csv | | same
activity_last.csv | --activity pActivity | same
activity_last.csv | --activity 169 | same
text_ids_smiles.csv | | same
text_ids_smiles.csv | --exclude SMILES | same
text_ids_smiles.csv | --id Name --activity pActivity --exclude 2 | same
text_ids_smiles.csv | --id 1 --activity 2 | fail --activity
numeric_ids_smiles.csv | | same
numeric_ids_smiles.csv | --id CompNo | same
numeric_ids_smiles.csv | --id 1 --exclude SMILES | same
numbered_descriptors.csv | | same
numbered_descriptors.csv | --id CompNo --activity pActivity | same
labels.csv | | same
labels.csv | --id 1 --activity 2 | same
labels.csv | --id name:0 --activity name:1 | same
labels.csv | --no-header | fail --no-header is given
labels_text_ids.csv | | same
labels_text_ids.csv | --activity 2 | same
no_header.csv | | fail --no-header
no_header.csv | --no-header | same
no_header.csv | --no-header --id 1 --activity 2 | same
no_header.csv | --no-header --activity pActivity | fail column number
utf16.csv | | same
utf16.csv | --id CompNo --activity pActivity | same
decimal_comma.csv | | same
decimal_comma.csv | --decimal-comma | same
decimal_comma.csv | --delimiter ; --decimal-comma | same
decimal_comma.csv | --delimiter ; | same
decimal_comma.csv | --delimiter , | fail --delimiter
utf8_bom.csv | | same
utf8_bom.csv | --id CompNo --activity pActivity | same
crlf.csv | | same
crlf.csv | --activity pActivity --delimiter , | same
TABLE
)

while IFS='|' read -r file options expect; do
  file=$(echo $file)
  read -r -a args <<<"$options"
  read -r outcome named <<<"$expect"
  row="$file ${args[*]}"
  run "$file" "${args[@]}" -t 7
  got=$(tail -n 1 out.txt)
  if [ "$rc" -eq 0 ] && [ "$got" != "$expected" ]; then
    fail "$row: another index, \"$got\", and exit 0"
    continue
  fi
  if [ "$outcome" = same ]; then
    if [ "$rc" -ne 0 ]; then fail "$row: exit $rc instead of the index: $(head -c 400 err.txt)"; continue; fi
  else
    if [ "$rc" -ne 1 ] && [ "$rc" -ne 2 ]; then fail "$row: exit $rc instead of a refusal: $(head -c 300 err.txt)"; continue; fi
    if ! grep -qF -e "$named" err.txt; then fail "$row: the message does not name \"$named\": $(head -c 400 err.txt)"; continue; fi
  fi
  passed=$((passed + 1))
done <<<"$rows"

finish layouts
