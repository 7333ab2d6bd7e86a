#!/usr/bin/env bash
# Drives the built program with answers on standard input and compares what it writes, byte for
# byte. Needs ZELI (the binary), ZELI_VERSION (the build's, which the banner shows), EXAMPLES (the
# examples folder) and GOLDEN (tests/golden, the expected texts kept once) in the environment; the
# helpers (check, run_dialogue, banner, ...) are tests/lib.sh's.
source "$(dirname "$0")/lib.sh"
: "${ZELI:?}" "${ZELI_VERSION:?}" "${EXAMPLES:?}" "${GOLDEN:?}"
enter_scratch
cp "$EXAMPLES/five.csv" "$EXAMPLES/bzr.csv" .
need_golden banner.txt five_report.csv bzr_report.csv

success_dialogue() {  # success_dialogue INDEX
  banner
  printf '\nEnter the Input FileName without extension(csv format): \n\n'
  printf 'Enter no. of compounds: \nEnter no. of descriptors: \n'
  printf ' Enter the activity threshold value (p[Activity] & should be greater than zero):\n\n'
  printf 'ZELventicity Index (ZELI):%s\n\n' "$1"
  printf 'Check the Output file (Output_ZELI)!!!!\n\n\n'
  printf 'Press any key to continue . . . \n'
}

success_dialogue 0.5833 >expected_out.txt
cp "$GOLDEN/five_report.csv" expected_report.csv

# The banner's frame, with this build's version: after tab expansion every framed line closes with
# '*' in column 74.
bad_frame=$(banner | expand | awk 'NR > 4 && NR < 12 && (length($0) != 74 || substr($0, 74, 1) != "*")' | wc -l)
check "banner frame closes in column 74" "$bad_frame"

# The worked example, one answer per line, and all answers on one line.
for answers in 'five\n5\n1\n6\n' 'five 5 1 6\n' '\n\nfive\n\n5 1\n\n6\n'; do
  rm -f Output_ZELI.csv
  run_dialogue "$answers"
  check "worked example exit status [$answers]" "$rc" "rc=$rc"
  same out.txt expected_out.txt; check "worked example dialogue [$answers]" $? "$(diff out.txt expected_out.txt | head -5)"
  same Output_ZELI.csv expected_report.csv; check "worked example report [$answers]" $?
  [ "$(cat err.txt)" = "zeli: the report is \"$PWD/Output_ZELI.csv\"" ]
  check "worked example: standard error holds the report's full path alone [$answers]" $? "$(cat err.txt)"
done

# A threshold above every activity: the index is -nan and standard error says why, while standard
# output and the report stay exactly as the dialogue writes them.
rm -f Output_ZELI.csv
run_dialogue 'five\n5\n1\n100\n'
check "empty class: exit status" "$rc"
success_dialogue -nan >expected_nan_out.txt
same out.txt expected_nan_out.txt; check "empty class: dialogue unchanged by the warning" $? "$(diff out.txt expected_nan_out.txt | head -5)"
grep -q '^zeli: warning: class H is empty at threshold 100: every activity (4.9 to 7.2) is below it' err.txt
check "empty class: the warning says why" $? "$(cat err.txt)"
! grep -q warning Output_ZELI.csv && grep -q '^ZELventicity Index (ZELI): -nan$' Output_ZELI.csv &&
  [ "$(wc -l <Output_ZELI.csv)" -eq $((5 + 9)) ]
check "empty class: the report as ever" $?

# Refused answers are asked again; the run then ends exactly as the worked example.
run_dialogue 'five\nabc\n5\n-1\n1\n6,5 more words on this line\n6\n'
check "refused answers: exit status" "$rc"
same Output_ZELI.csv expected_report.csv; check "refused answers: report" $?
[ "$(grep -vc '^zeli: the report is' err.txt)" -eq 3 ]; check "refused answers: one line each on stderr" $? "$(cat err.txt)"
grep -q "decimal mark" err.txt; check "refused answers: decimal comma hint" $?
[ "$(grep -o 'Enter no. of compounds: ' out.txt | wc -l)" -eq 2 ]; check "refused answers: prompt written again" $?

# The missing-file way out: exact text, exit 0, the earlier report untouched.
echo "earlier report" >Output_ZELI.csv
run_dialogue 'nosuchset\n'
check "missing file: exit status 0" "$rc"
{ banner; printf '\nEnter the Input FileName without extension(csv format): \n\n'
  printf '\n\nFile does not exist!!!\nEnter the correct file name!!!\n\n'
  printf 'Press any key to continue . . . \n'; } >expected_missing.txt
same out.txt expected_missing.txt; check "missing file: dialogue" $? "$(diff out.txt expected_missing.txt | head -5)"
[ "$(cat Output_ZELI.csv)" = "earlier report" ]; check "missing file: earlier report untouched" $?
rm -f Output_ZELI.csv
run_dialogue 'five.csv\n5\n1\n6\n'
[ ! -e Output_ZELI.csv ]; check "missing file: no report created (five.csv.csv)" $?

# Failures after the file opened: exit 1, a message on stderr, the earlier report untouched.
printf 'CompNo,pIC50,D1\n101,7.2,0\n102,6.8,abc\n' >broken.csv
failure_case() {  # failure_case NAME ANSWERS STDERR-FRAGMENT
  echo "earlier report" >Output_ZELI.csv
  run_dialogue "$2"
  [ "$rc" -eq 1 ]; check "$1: exit status 1" $? "rc=$rc"
  grep -q -- "$3" err.txt; check "$1: message" $? "$(cat err.txt)"
  [ "$(cat Output_ZELI.csv)" = "earlier report" ]; check "$1: earlier report untouched" $?
  ! grep -q "Check the Output file" out.txt; check "$1: no closing line" $?
  [ "$(ls -A | grep -c 'Output_ZELI.csv.')" -eq 0 ]; check "$1: no temporary file left" $?
}
failure_case "malformed field" 'broken\n2\n1\n6\n' 'line 3'
failure_case "input ends before the compounds" 'five\n' 'number of compounds'
failure_case "input ends before the descriptors" 'five\n5\n' 'number of descriptors'
failure_case "input ends before the threshold" 'five\n5\n1\n' 'activity threshold'
failure_case "too few records typed" 'five\n4\n1\n6\n' 'records'
rm -f Output_ZELI.csv && mkdir Output_ZELI.csv
run_dialogue 'five\n5\n1\n6\n'
[ "$rc" -eq 1 ]; check "report name taken by a folder: exit status 1" $? "rc=$rc"
grep -q "Output_ZELI.csv" err.txt; check "report name taken by a folder: message" $? "$(cat err.txt)"
[ "$(ls -A | grep -c 'Output_ZELI.csv.')" -eq 0 ]; check "report name taken by a folder: no temporary file left" $?
rmdir Output_ZELI.csv

# A data set named as the report, however the name is typed: refused as soon as the name is
# known, before anything is asked or computed, and the data set stays byte for byte as it was.
{ banner; printf '\nEnter the Input FileName without extension(csv format): \n\n'
  printf 'Press any key to continue . . . \n'; } >expected_kept_out.txt
for name in Output_ZELI ./Output_ZELI; do
  cp five.csv Output_ZELI.csv
  run_dialogue "$name\n5\n1\n6\n"
  [ "$rc" -eq 1 ]; check "data set named as the report [$name]: exit status 1" $? "rc=$rc"
  same Output_ZELI.csv five.csv; check "data set named as the report [$name]: data set kept" $?
  same out.txt expected_kept_out.txt
  check "data set named as the report [$name]: dialogue" $? "$(diff out.txt expected_kept_out.txt | head -5)"
  grep -q "^zeli: the report \"Output_ZELI.csv\" would replace the data set \"$name.csv\"; the data set is kept" err.txt
  check "data set named as the report [$name]: message" $? "$(cat err.txt)"
  [ "$(ls -A | grep -c 'Output_ZELI.csv.')" -eq 0 ]; check "data set named as the report [$name]: no temporary file left" $?
done
rm -f Output_ZELI.csv

# The real data set: the run completes and the report has a row for each compound.
run_dialogue 'bzr\n163\n167\n7\n'
check "bzr: exit status" "$rc"
[ "$(wc -l <Output_ZELI.csv)" -eq $((163 + 9)) ]; check "bzr: report rows" $?
same Output_ZELI.csv "$GOLDEN/bzr_report.csv"; check "bzr: report identical to the recorded one" $?

# Descriptors near 3.4e38: the distances overflow. The dialogue's output stays as defined (inf,
# -nan) and standard error names the descriptors to rescale.
printf 'CompNo,pIC50,D1,D2\n1,7.2,3.4e38,1\n2,6.8,-3.4e38,2\n3,6.1,1e30,3\n4,5.4,1,4e37\n' >huge.csv
run_dialogue 'huge\n4\n2\n6\n'
[ "$rc" -eq 0 ] && grep -q 'ZELventicity Index (ZELI):0.5000' out.txt && grep -q '^1.0000,inf,inf,-nan,' Output_ZELI.csv &&
  grep -q '^zeli: warning: the distances between compounds go beyond single precision.*column 3 (values up to 3.4e+38), column 4 (values up to 4e+37). Rescale them' err.txt &&
  ! grep -q 'same mean distance' err.txt
check "distances beyond single precision: the dialogue as defined, a warning naming the columns" $? "rc=$rc; $(cat err.txt)"

# File names as Windows users give them, and answers saved by Windows tools: the same dialogue
# and report as the plain answers give.
cp five.csv "my données.csv"
bom=$'\xef\xbb\xbf'
for case in "quoted name with a space|\"my données\"\n5\n1\n6\n|utf-8" \
            "quoted full path|\"$PWD/my données.csv\" 5 1 6\n|utf-8" \
            "a UTF-8 byte-order mark|${bom}five\n5\n1\n6\n|utf-8" \
            "UTF-16 with its byte-order mark|five\n5\n1\n6\n|utf-16"; do
  IFS='|' read -r name answers encoding <<<"$case"
  rm -f Output_ZELI.csv
  printf '%b' "$answers" | iconv -f utf-8 -t "$encoding" | "$ZELI" >out.txt 2>err.txt
  rc=$?
  [ "$rc" -eq 0 ] && same Output_ZELI.csv expected_report.csv &&
    [ "$(tail -n +2 out.txt)" = "$(tail -n +2 expected_out.txt)" ]
  check "$name: the data set opens, the dialogue and report as ever" $? "rc=$rc; $(cat err.txt)"
done
run_dialogue 'five.csv\n'
[ "$rc" -eq 0 ] && grep -q 'File does not exist!!!' out.txt && grep -q '"five.csv" exists: .*type "five" without it' err.txt
check "five.csv at the prompt: five.csv.csv is tried, with a hint" $? "rc=$rc; $(cat err.txt)"

# A folder the report can't be written to: advice where to run zeli instead.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  mkdir locked && cp five.csv locked/ && chmod 555 locked
  (cd locked && printf 'five\n5\n1\n6\n' | setpriv --reuid=nobody --regid=nogroup --clear-groups "$ZELI" >/dev/null 2>../err.txt)
  rc=$?
  [ "$rc" -eq 1 ] && grep -q "can't create the report" err.txt && grep -q 'a folder you can write to, such as Documents' err.txt
  check "a folder the report can't be written to: the advice" $? "rc=$rc; $(cat err.txt)"
fi

# zeli FILE without a threshold: at a terminal (a pseudo-terminal here) the threshold is asked
# and the run pauses; from a script it is a usage error.
printf '6\nx' | script -qec "'$ZELI' 'my données.csv'" /dev/null >out.txt 2>&1
rc=$?
tr -d '\r' <out.txt >screen.txt
[ "$rc" -eq 0 ] && grep -qF "zeli: \"$PWD/my données.csv\"" screen.txt &&
  grep -q 'Enter the activity threshold value' screen.txt && grep -q 'ZELventicity Index (ZELI):0.5833' screen.txt &&
  grep -qF "zeli: the report is \"$PWD/my données ZELI 6.csv\"" screen.txt && grep -q 'Press any key' screen.txt
check "zeli FILE at a terminal: threshold asked, index, report's place, pause" $? "rc=$rc; $(cat screen.txt)"
# The command line's report: the ids as the file writes them.
cmp -s <(ids_as_text expected_report.csv) <(without_space_columns "my données ZELI 6.csv")
check "zeli FILE at a terminal: the report beside the data set, named after it and the threshold" $? \
  "$(diff "my données ZELI 6.csv" expected_report.csv | head -5)"
"$ZELI" five.csv </dev/null >out.txt 2>err.txt
[ $? -eq 2 ] && grep -q 'give one or more thresholds' err.txt
check "zeli FILE from a script: a usage error" $? "$(cat err.txt)"

finish end_to_end
