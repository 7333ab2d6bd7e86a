# What tests/faults.sh and tests/faults_heavy.sh share, sourced by both: the environment they need,
# a scratch folder holding five.csv and bzr.csv (the current folder from here on), and the checks
# every case ends with. FAULTS names the script in its closing line (tests/lib.sh's finish), and
# check, skip and the rest are tests/lib.sh's.
# Needs ZELI (the binary), EXAMPLES (the examples folder), GOLDEN (tests/golden, the expected
# texts) and TEST_FILE (zeli_test_file, which writes the large data sets); SANITIZERS names the
# sanitizers the binary was built with, if any (their address space rules out the `ulimit -v`
# cases, and their memory the peak-RSS ones).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
: "${ZELI:?}" "${EXAMPLES:?}" "${GOLDEN:?}" "${TEST_FILE:?}" "${FAULTS:?}"
need_golden five_report.csv
[ -x "$TEST_FILE" ] || { echo "FAIL: no data set writer $TEST_FILE (build the target zeli_test_file)"; exit 1; }
SANITIZERS=${SANITIZERS:-}
# A sanitizer report must not pass for zeli's own exit status 1.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}exitcode=86"

enter_scratch
# A disk mounted for a case is let go before the scratch folder goes.
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$EXAMPLES/five.csv" "$EXAMPLES/bzr.csv" .

# run DIR ANSWERS [STDIN]: the dialogue in DIR (in place of tests/lib.sh's run, which these cases
# don't use), with the answers on a pipe, or with STDIN as standard
# input when given ("closed" closes it); sets rc (124 when it ran past $limit seconds); output in
# $work/out.txt and $work/err.txt.
limit=120
run() {
  local dir=$1 answers=$2 stdin=${3:-}
  case "$stdin" in
    "") (cd "$dir" && printf '%b' "$answers" | timeout "$limit" "$ZELI" >"$work/out.txt" 2>"$work/err.txt") ;;
    closed) (cd "$dir" && timeout "$limit" "$ZELI" <&- >"$work/out.txt" 2>"$work/err.txt") ;;
    *) (cd "$dir" && timeout "$limit" "$ZELI" <"$stdin" >"$work/out.txt" 2>"$work/err.txt") ;;
  esac
  rc=$?
}

earlier_report() {  # earlier_report DIR: leaves a report from an earlier run in DIR
  printf 'earlier report\n' >"$1/Output_ZELI.csv"
}

# outcome NAME DIR STATUS STDERR-PATTERN: what every case must show after `run`.
outcome() {
  local name=$1 dir=$2 status=$3 pattern=$4
  [ "$rc" -eq "$status" ]; check "$name: exit status $status" $? "rc=$rc; $(head -c 300 "$work/err.txt")"
  grep -q "^zeli: " "$work/err.txt" && grep -Eq -- "$pattern" "$work/err.txt"
  check "$name: message" $? "$(head -c 300 "$work/err.txt")"
  ! grep -Eq "Sanitizer|runtime error|terminate called|bad_alloc|Segmentation" "$work/err.txt"
  check "$name: no crash" $?
  # The message is printable whatever bytes the input held: no NUL or other control byte (an
  # escape sequence would drive the terminal), valid UTF-8, a few lines.
  [ "$(tr -d '\000' <"$work/err.txt" | wc -c)" -eq "$(wc -c <"$work/err.txt")" ] &&
    ! LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/err.txt" &&
    iconv -f UTF-8 -t UTF-8 "$work/err.txt" >/dev/null 2>&1 && [ "$(wc -c <"$work/err.txt")" -lt 2000 ]
  check "$name: message is short, printable UTF-8" $? "$(head -c 300 "$work/err.txt" | od -c | head -5)"
  [ "$(cat "$dir/Output_ZELI.csv" 2>/dev/null)" = "earlier report" ]; check "$name: earlier report untouched" $?
  [ -z "$(find "$dir" -maxdepth 1 -name 'Output_ZELI.csv?*')" ]; check "$name: no temporary file left" $?
  if [ "$status" -eq 0 ]; then
    grep -q "File does not exist!!!" "$work/out.txt"; check "$name: the missing-file lines" $?
  else
    ! grep -q "Check the Output file" "$work/out.txt"; check "$name: no closing line" $?
  fi
}

# completes NAME DIR LINES: the run completed and wrote a report of LINES lines; standard error
# holds warnings (odd data sets get them: a class of one compound, say) and the report's place at most.
completes() {
  [ "$rc" -eq 0 ] && ! grep -v '^zeli: warning: ' "$work/err.txt" | grep -qv '^zeli: the report is "'
  check "$1: completes" $? "rc=$rc; $(head -c 300 "$work/err.txt")"
  [ "$(wc -l <"$2/Output_ZELI.csv")" -eq "$3" ]; check "$1: report of $3 lines" $?
}

# A data set of N compounds with one descriptor each (compound numbers 1 to N).
compounds() { "$TEST_FILE" compounds "$1"; }
