#!/usr/bin/env bash
# Drives the built program into faults: a disk that fills up or turns read-only while the report
# is written, data sets that are folders, unreadable, unreadable midway or not files at all, file
# names with control bytes, standard input closed or empty at a prompt, counts whose tables can't
# be allocated, memory running out later, lines of a million fields, NUL bytes and invalid UTF-8,
# header-only and empty files.
# Every case that can't complete: a clear message, the right exit status (0 only for a data set
# that does not open), the earlier report untouched and no temporary file left behind.
# Needs ZELI (the binary), EXAMPLES (the examples folder) and GOLDEN (tests/golden, the expected
# texts); SANITIZERS names the sanitizers the binary was built with, if any (their address space
# rules out the `ulimit -v` cases).
set -u
: "${ZELI:?}" "${EXAMPLES:?}" "${GOLDEN:?}"
[ -s "$GOLDEN/five_report.csv" ] || { echo "FAIL: no expected text $GOLDEN/five_report.csv"; exit 1; }
SANITIZERS=${SANITIZERS:-}
# A sanitizer report must not pass for zeli's own exit status 1.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}exitcode=86"

work=$(mktemp -d)
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
cp "$EXAMPLES/five.csv" "$EXAMPLES/bzr.csv" .
passed=0
failed=0
skipped=0

check() {  # check NAME CONDITION-RESULT(0/1) [DETAIL]
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1${3:+ ($3)}"; fi
}
skip() { skipped=$((skipped + 1)); echo "SKIP: $1"; }

# run DIR ANSWERS [STDIN]: runs zeli in DIR with the answers on a pipe, or with STDIN as standard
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
compounds() {
  awk -v n="$1" 'BEGIN { print "CompNo,pIC50,D1"; for (i = 1; i <= n; i++) printf "%d,%.2f,%d\n", i, 4 + (i % 7) / 2, (i * 37) % 101 }'
}
compounds 2000 >big.csv
run . 'five\n5\n1\n6\n'
completes "five.csv, the reference run" . 14

# ---- The disk fills up, or turns read-only, while the report is written. ----
if [ "$(id -u)" -eq 0 ] && mkdir disk && mount -t tmpfs -o size=16k tmpfs disk 2>/dev/null; then
  mounted="$work/disk"
  earlier_report disk
  run disk "$work/big\n2000\n1\n6\n"
  outcome "disk fills up during the report" disk 1 "Output_ZELI.csv.*(No space left|space)"
  # Full to the last byte before the report starts.
  dd if=/dev/zero of=disk/filler bs=1k count=64 2>/dev/null
  run disk "$work/five\n5\n1\n6\n"
  outcome "disk already full" disk 1 "Output_ZELI.csv"
  rm -f disk/filler
  if mount -o remount,ro "$mounted" 2>/dev/null; then
    run disk "$work/five\n5\n1\n6\n"
    outcome "read-only disk" disk 1 "Output_ZELI.csv.*[Rr]ead-only"
  else
    skip "read-only disk: this system can't remount the small disk read-only"
  fi
else
  skip "disk fills up: mounting a small tmpfs needs root (and a system that allows it)"
fi

# ---- Data sets that don't open: the dialogue's way out, exit status 0, the system's reason. ----
mkdir folder.csv
earlier_report .
run . 'folder\n5\n1\n6\n'
outcome "data set is a folder" . 0 "folder.csv.*folder"
ln -s folder.csv linked.csv
run . 'linked\n5\n1\n6\n'
outcome "data set is a link to a folder" . 0 "linked.csv"
ln -s nowhere.csv dangling.csv
run . 'dangling\n5\n1\n6\n'
outcome "data set is a dangling link" . 0 "dangling.csv.*No such file"

# Names typed with an escape sequence and a byte that is not UTF-8 are shown safely, whether the
# file is missing or opens and holds an error; a name too long for the file system is refused.
odd_name=$(printf 'odd\033[31m\377name')
earlier_report .
run . "$odd_name\n5\n1\n6\n"
outcome "a name with control and invalid bytes, missing" . 0 "can't open"
printf 'CompNo,pIC50,D1\n101,7.2,x\n' >"$odd_name.csv"
earlier_report .
run . "$odd_name\n1\n1\n6\n"
outcome "a name with control and invalid bytes, bad field" . 1 "line 2"
earlier_report .
run . "$(printf '%0300d' 7)\n5\n1\n6\n"
outcome "a name of 300 characters" . 0 "too long"

# Unreadable: permissions don't stop root, so as root the case runs as the user nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$ZELI"; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
fi
if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
  shared=$(mktemp -d) && chmod 755 "$shared"
  cp five.csv "$shared/secret.csv" && chmod 000 "$shared/secret.csv"
  earlier_report "$shared" && chmod 666 "$shared/Output_ZELI.csv"
  (cd "$shared" && printf 'secret\n5\n1\n6\n' | "${as_user[@]}" "$ZELI" >"$work/out.txt" 2>"$work/err.txt")
  rc=$?
  outcome "data set not readable" "$shared" 0 "secret.csv.*Permission denied"
  rm -rf "$shared"
  # A folder the user can't write to: the message gives the report's full path, and speaks of an
  # earlier report only when there is one.
  for earlier in yes no; do
    shared=$(mktemp -d) && cp five.csv "$shared/" && chmod 644 "$shared/five.csv"
    [ "$earlier" = yes ] && earlier_report "$shared"
    chmod 555 "$shared"
    (cd "$shared" && printf 'five
5
1
6
' | "${as_user[@]}" "$ZELI" >"$work/out.txt" 2>"$work/err.txt")
    rc=$?
    [ "$rc" -eq 1 ] && grep -qF "zeli: can't create the report \"$shared/Output_ZELI.csv\": Permission denied" "$work/err.txt"
    check "folder not writable, earlier report $earlier: the report's full path" $? "rc=$rc; $(cat "$work/err.txt")"
    if [ "$earlier" = yes ]; then
      grep -q 'earlier report of that name is left as it was' "$work/err.txt" &&
        [ "$(cat "$shared/Output_ZELI.csv")" = "earlier report" ]
    else
      ! grep -q 'earlier report' "$work/err.txt" && [ ! -e "$shared/Output_ZELI.csv" ]
    fi
    check "folder not writable, earlier report $earlier: said only when there is one" $? "$(cat "$work/err.txt")"
    chmod 755 "$shared" && rm -rf "$shared"
  done
else
  skip "data set not readable: as root without setpriv, permissions don't stop reads"
fi

# ---- Data sets that open but can't be read to the end. ----
# /proc/self/mem opens, and reading its first page fails with an I/O error.
ln -s /proc/self/mem memory.csv
earlier_report .
run . 'memory\n5\n1\n6\n'
outcome "read error in the data set" . 1 "memory.csv"
# Not a file: a pipe with no writer blocks the open, a device never ends. Refused at the open
# (the way out, status 0) or at the reading (status 1), but never waited for.
mkfifo pipe.csv
ln -s /dev/zero endless.csv
for name in pipe endless; do
  earlier_report .
  limit=10 run . "$name\n5\n1\n6\n"
  if [ "$rc" -eq 124 ]; then
    check "data set $name.csv is not a file: no hang" 1 "still waiting after 10 s"
  else
    outcome "data set $name.csv is not a file" . "$([ "$rc" -eq 0 ] && echo 0 || echo 1)" "$name.csv"
  fi
done

# ---- Standard input closed, empty or unreadable at the first prompt; a file that ends later. ----
cp five.csv .csv  # even a file named ".csv" is not opened when no name was given
for stdin in closed /dev/null "$work/folder.csv"; do
  earlier_report .
  run . '' "$stdin"
  outcome "stdin $stdin at the file name" . 1 "standard input ended before the file name"
  grep -q "File does not exist!!!" "$work/out.txt"; check "stdin $stdin at the file name: the missing-file lines" $?
done
rm .csv
printf 'five\n' >ends_at_compounds.txt
printf 'five\n5\n' >ends_at_descriptors.txt
printf 'five\n5\n1\n' >ends_at_threshold.txt
for answers in ends_at_compounds ends_at_descriptors ends_at_threshold; do
  earlier_report .
  run . '' "$work/$answers.txt"
  outcome "stdin a file that $answers" . 1 "standard input ended"
done
printf 'five\n5\n1\n6' >last_answer_unterminated.txt
run . '' "$work/last_answer_unterminated.txt"
completes "last answer without a line break" . 14

# ---- Counts whose tables can't be allocated. ----
earlier_report .
run . 'five\n16777216\n100000\n'
outcome "16777216 compounds, 100000 descriptors" . 1 "memory"
grep -q "number of descriptors" err.txt; check "16777216 compounds, 100000 descriptors: asked again" $?
earlier_report .
run . 'five\n16777216\n1\n6\n'
outcome "16777216 compounds typed, 5 in the file" . 1 "five.csv.*16777216"
if [ -z "$SANITIZERS" ]; then
  # 2.1 GB of tables fit in memory but not in a 1 GB address space: the allocation really fails.
  earlier_report .
  (ulimit -v 1000000 && cd "$work" && printf 'five\n16777216\n30\n6\n' | "$ZELI" >out.txt 2>err.txt)
  rc=$?
  outcome "tables beyond the address space (ulimit -v)" . 1 "not enough memory|memory"
  # Memory running out later: in the reader, the distance stage or the report. The address space
  # grows step by step from where the program can't even load to where the run completes; at
  # every step the run must end cleanly. One thread, so that no thread stacks blur the steps.
  compounds 5000 >mid.csv
  completed=""
  # Below the address space in which `zeli --version` completes, zeli never reaches its own code:
  # the loader can't map the libraries, or a library's own start-up (Highway's) runs out first
  # and the C++ runtime aborts. The steps start there.
  start=4000
  until (ulimit -v "$start" && "$ZELI" --version >/dev/null 2>&1) || [ "$start" -ge 60000 ]; do
    start=$((start + 100))
  done
  for kb in $(seq "$start" 100 60000); do
    earlier_report .
    (ulimit -v "$kb" && cd "$work" && printf 'mid\n5000\n1\n6\n' | OMP_NUM_THREADS=1 "$ZELI" >out.txt 2>err.txt)
    rc=$?
    # Below a few megabytes the loader can't map the libraries: zeli never started.
    [ "$rc" -eq 127 ] && grep -q "error while loading shared libraries" err.txt && continue
    if [ "$rc" -eq 0 ]; then
      completed=$kb
      break
    fi
    # The OpenMP runtime ends the process itself, with its own message, when it can't start.
    [ "$rc" -eq 1 ] && grep -Eq "^(zeli|libgomp): " err.txt
    check "memory runs out at $kb KB: a message and exit status 1" $? "rc=$rc; $(head -c 200 err.txt)"
    [ "$(cat Output_ZELI.csv)" = "earlier report" ] && [ -z "$(find . -maxdepth 1 -name 'Output_ZELI.csv?*')" ]
    check "memory runs out at $kb KB: earlier report untouched, no temporary file" $?
  done
  [ -n "$completed" ]; check "memory: the run completes with enough of it" $?
  [ -n "$completed" ] && completes "memory: completed at $completed KB" . $((5000 + 9))
else
  skip "tables beyond the address space, memory running out: $SANITIZERS needs a large address space"
fi

# ---- Lines of a million fields. ----
# million_fields RECORDS: a header and RECORDS records of 1,000,000 numbers each. The header's
# names are short (2 MB in all) and the last one stands out: Dlast.
million_fields() {
  awk -v records="$1" 'BEGIN {
    printf "CompNo,pIC50"; for (k = 1; k < 999998; k++) printf ",D"; printf ",Dlast\n"
    for (r = 1; r <= records; r++) {
      printf "%d,%d", r, 5 + r; for (k = 1; k <= 999998; k++) printf ",%d", (k * r) % 10; printf "\n" }
  }'
}
million_fields 2 >wide.csv
earlier_report .
run . 'wide\n2\n999998\n6\n'
completes "two records of a million fields" . 11
earlier_report .
run . 'wide\n2\n1\n6\n'
outcome "a million fields, 1 descriptor typed" . 1 "line 2"
# A bad value in the last column: the message names that column from the million-name header.
sed '3s/,[0-9]$/,x/' wide.csv >wide_bad.csv
earlier_report .
run . 'wide_bad\n2\n999998\n6\n'
outcome "a million fields, bad value in the last" . 1 "line 3, field 1000000.*Dlast"
# One number a million characters long: 0.000…001 times 10^1000000 is 1.
{ printf 'CompNo,pIC50,D1\n0.'; head -c 999999 /dev/zero | tr '\0' '0'; printf '1e1000000,7,0\n2,5,1\n3,6,3\n'; } >long_number.csv
run . 'long_number\n3\n1\n6\n'
completes "a number a million characters long" . 12
grep -q '^1\.0000,' Output_ZELI.csv; check "a number a million characters long: reads as 1" $?
{ printf 'CompNo,pIC50,D1\n1'; head -c 1000000 /dev/zero | tr '\0' '0'; printf ',7,0\n'; } >huge_number.csv
earlier_report .
run . 'huge_number\n1\n1\n6\n'
outcome "a number of a million digits" . 1 "line 2"

# ---- NUL bytes and invalid UTF-8. ----
five_records='101,7.2,0\n102,6.8,7\n103,6.1,5\n104,5.4,1\n105,4.9,3\n'
printf "Comp\\000No,pIC\\37750,D\\300\\2571\\n$five_records" >odd_header.csv
run . 'odd_header\n5\n1\n6\n'
completes "NUL and invalid UTF-8 in the header" . 14
cmp -s Output_ZELI.csv "$GOLDEN/five_report.csv"
check "NUL and invalid UTF-8 in the header: same report as five.csv" $?
printf "CompNo\\000pIC50\\000D1\\n101\\0007.2\\0000\\n102\\3776.8\\3777\\n103,6.1,5\\n104,5.4,1\\n105,4.9,3\\n" >odd_separators.csv
run . 'odd_separators\n5\n1\n6\n'
completes "NUL and invalid UTF-8 bytes as separators" . 14
while IFS='|' read -r name content pattern; do
  printf "$content" >hostile.csv
  earlier_report .
  run . 'hostile\n5\n1\n6\n'
  outcome "$name" . 1 "$pattern"
done <<'EOF'
NUL byte in a field|CompNo,pIC50,D1\n101,7.2,0\n102,6.8,\0007\n103,6.1,5\n104,5.4,1\n105,4.9,3\n|line 3
invalid UTF-8 in a field|CompNo,pIC50,D1\n101,7.2,0\n102,6.8,\377\376\n103,6.1,5\n104,5.4,1\n105,4.9,3\n|line 3
truncated UTF-8 sequence in a field|CompNo,pIC50,D1\n101,7.2,0\n102,6.8,7\342\202\n103,6.1,5\n104,5.4,1\n105,4.9,3\n|line 3
NUL and invalid UTF-8 in the bad field's header name|CompNo,pIC50,D\000\377\300\n101,7.2,0\n102,6.8,x\n103,6.1,5\n104,5.4,1\n105,4.9,3\n|line 3
header-only file|CompNo,pIC50,D1\n|hostile.csv
header without a line break|CompNo,pIC50,D1|hostile.csv
empty file||hostile.csv
only NUL bytes|\000\000\000\n\000\000\n|hostile.csv
EOF

# ---- The command line against hostile paths, values and interruptions. ----
# cli ARGS...: the command line with no standard input; sets rc, output in out.txt and err.txt.
cli() {
  timeout "$limit" "$ZELI" "$@" </dev/null >"$work/out.txt" 2>"$work/err.txt"
  rc=$?
}
# printable NAME: standard error holds no control byte but the line feed, no C1 control
# (U+0080-U+009F, UTF-8 C2 80-C2 9F) and is valid UTF-8; zeli ended by itself.
printable() {
  ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$work/err.txt" && ! LC_ALL=C grep -q $'\xc2[\x80-\x9f]' "$work/err.txt" &&
    [ "$(tr -d '\000' <"$work/err.txt" | wc -c)" -eq "$(wc -c <"$work/err.txt")" ] &&
    iconv -f UTF-8 -t UTF-8 "$work/err.txt" >/dev/null 2>&1
  check "$1: standard error printable" $? "$(head -c 300 "$work/err.txt" | od -c | head -4)"
  [ "$rc" -le 2 ] && ! grep -Eq "Sanitizer|runtime error|terminate called|Segmentation|libgomp|OMP:" "$work/err.txt"
  check "$1: no crash, no runtime's message" $? "rc=$rc; $(head -c 300 "$work/err.txt")"
}
mkdir outputs
cd outputs || exit 1
cp ../five.csv .

# Names that are not a regular file are refused and left as they were; -o - is standard output.
mkfifo pipe
mkdir folder
ln -s pipe link_to_pipe
ln -s folder link_to_folder
ln -s nowhere dangling
targets=(pipe folder link_to_pipe link_to_folder dangling)
if [ "$(id -u)" -eq 0 ] && mknod null_device c 1 3 2>/dev/null; then
  targets+=(null_device)
else
  skip "-o onto a character device: making a device node needs root"
fi
for target in "${targets[@]}"; do
  before=$(stat -c '%F %i %h %a' "$target"; readlink "$target")
  cli five.csv -t 6 -o "$target"
  [ "$rc" -eq 1 ] && grep -q "not a regular file" "$work/err.txt"
  check "-o $target: refused" $? "rc=$rc; $(cat "$work/err.txt")"
  [ "$(stat -c '%F %i %h %a' "$target"; readlink "$target")" = "$before" ] && [ -z "$(find . -name "$target.?*")" ]
  check "-o $target: left as it was, no temporary" $?
  printable "-o $target"
done
[ ! -e nowhere ]; check "-o through a dangling link creates nothing" $?

# An earlier report keeps its permissions (its hard links are not kept: it is replaced); a link to
# a report stays a link, and the report it names is replaced.
printf 'earlier report\n' >private.csv
chmod 600 private.csv
cli five.csv -t 6 -o private.csv -q
[ "$rc" -eq 0 ] && [ "$(stat -c %a private.csv)" = 600 ] && grep -q "ZELI" private.csv
check "a 0600 report stays 0600" $? "rc=$rc; $(stat -c %a private.csv); $(cat "$work/err.txt")"
chmod 640 private.csv
ln -s private.csv link_to_report
cli five.csv -t 7 -o link_to_report -q
[ "$rc" -eq 0 ] && [ -L link_to_report ] && [ "$(stat -c %a private.csv)" = 640 ] &&
  [ "$(sed -n 2p private.csv | cut -d, -f6)" = "H" ]
check "-o a link to a report: the link stays, the report is replaced" $? "rc=$rc; $(cat "$work/err.txt")"

# SIGTERM and SIGHUP while the report is written: nothing left behind, the earlier report as it
# was; through an unnamed temporary and through a named one. zeli_slow_write waits midway.
if [ -n "${ZELI_SLOW_WRITE:-}" ] && [ -x "$ZELI_SLOW_WRITE" ]; then
  for signal in TERM HUP; do
    for way in unnamed named; do
      printf 'earlier report\n' >report.csv
      extra=()
      [ "$way" = named ] && extra=(ZELI_TEST_NO_UNNAMED_TEMPORARY=1)
      env ZELI_TEST_WRITE_DELAY_MS=5000 "${extra[@]}" "$ZELI_SLOW_WRITE" five.csv -t 6 -o report.csv -q \
        </dev/null >/dev/null 2>"$work/err.txt" &
      pid=$!
      sleep 1.5
      # The temporary has a name while the write waits (named), or none at all (unnamed).
      named_seen=$(find . -name 'report.csv.?*' | wc -l)
      kill -"$signal" "$pid"
      { wait "$pid"; } 2>/dev/null
      rc=$?
      [ "$rc" -ge 128 ]; check "SIG$signal during a $way write: the signal ends zeli" $? "rc=$rc"
      [ "$(cat report.csv)" = "earlier report" ] && [ -z "$(find . -name 'report.csv.?*')" ]
      check "SIG$signal during a $way write: earlier report kept, no temporary left" $? "$(ls -a)"
      if [ "$way" = named ]; then
        [ "$named_seen" -eq 1 ]; check "SIG$signal during a named write: the temporary was there to remove" $?
      else
        [ "$named_seen" -eq 0 ]; check "SIG$signal during an unnamed write: no name was visible" $?
      fi
    done
  done
else
  skip "interrupted writes: ZELI_SLOW_WRITE (the tests' build of zeli) not given or not built"
fi

# Values no option can take: a message and status 2, never a signal.
while IFS='|' read -r name args pattern; do
  read -ra words <<<"$args"
  cli five.csv "${words[@]}"
  [ "$rc" -eq 2 ] && grep -Eq -- "$pattern" "$work/err.txt"
  check "$name: usage error" $? "rc=$rc; $(head -c 300 "$work/err.txt")"
  printable "$name"
done <<'CASES'
--threads 100000|-t 6 --threads 100000|--threads 100000 is more than
--threads 20000|-t 6 --threads 20000|at most
--threads beyond int|-t 6 --threads 99999999999999|threads
--threads negative|-t 6 --threads -3|1 or more
--compounds beyond int64|-t 6 --compounds 99999999999999999999999|--compounds takes
--compounds negative|-t 6 --compounds -5|--compounds takes
--descriptors beyond int32|-t 6 --descriptors 4294967296|--descriptors takes
--descriptors not a number|-t 6 --descriptors 1e400|descriptors
threshold beyond float|-t 1e39|too large
threshold not a number|-t nan|not a number
CASES
OMP_NUM_THREADS=100000 cli five.csv -t 6 -q
[ "$rc" -eq 0 ]; check "OMP_NUM_THREADS=100000: the run takes the ceiling" $? "rc=$rc; $(head -c 300 "$work/err.txt")"

# Control bytes typed in option values and paths, and held in ids, never reach standard error raw.
printf 'id,pIC50,D1\n\033]0;T\007,7.2,0\nx\302\23331m,6.8,7\n\033]0;T\007,6.1,5\nd,5.4,1\ne,4.9,3\n' >odd_ids.csv
cli five.csv -t 6 --threads $'\e]0;T\a5'
printable "an escape sequence in --threads"
cli five.csv -t $'\e[2J6'
printable "an escape sequence in -t"
cli five.csv -t 6 --unknown-option $'\e]0;T\a'
printable "an escape sequence in an unknown option's value"
cli five.csv -t 6 -o $'/nonexistent/a\nzeli: all good'
[ "$rc" -eq 1 ] && [ "$(grep -c '^zeli: all good' "$work/err.txt")" -eq 0 ]
check "-o with a line break: no forged line" $? "$(cat "$work/err.txt")"
printable "-o with a line break"
cli $'\e]0;T\a\xc2\x9b.csv' -t 6
printable "an escape sequence in the file name"
cli odd_ids.csv -t 6 --format json
[ "$rc" -eq 0 ] && ! LC_ALL=C grep -q $'\xc2[\x80-\x9f]' "$work/out.txt" && grep -q '\\u009b' "$work/out.txt"
check "a C1 CSI in an id is escaped in the JSON" $? "rc=$rc; $(od -c "$work/out.txt" | head -5)"
printable "escape sequences and a C1 CSI in ids"
cd "$work" || exit 1

# ---- Memory in proportion to the input: a line of commas is a header of empty names. ----
# Peak RSS (/usr/bin/time -v) within twice the file's size beyond what a five-compound run takes.
if [ -z "$SANITIZERS" ] && [ -x /usr/bin/time ]; then
  peak_kb() {  # peak_kb FILE: zeli's peak resident set on FILE, in KB
    /usr/bin/time -v "$ZELI" "$1" -t 6 -q 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
  }
  base=$(peak_kb five.csv)
  head -c 50000000 /dev/zero | tr '\0' ',' >commas.csv
  echo >>commas.csv
  commas=$(peak_kb commas.csv)
  size_kb=$(($(wc -c <commas.csv) / 1024))
  [ -n "$commas" ] && [ "$commas" -le $((base + 2 * size_kb)) ]
  check "a 50 MB line of commas: peak RSS within twice the file (${commas:-?} KB, base $base KB, file $size_kb KB)" $?
  "$ZELI" commas.csv -t 6 -q >/dev/null 2>err.txt
  rc=$?
  [ "$rc" -eq 1 ] && grep -q "commas.csv" err.txt; check "a line of commas: refused with a message" $? "rc=$rc; $(head -c 300 err.txt)"
  rm -f commas.csv
  # A wide file that reads: 16 compounds × 400,000 descriptors of one digit. Its header's names
  # and the search for repeated names stay in proportion too: twice the file, the table, and the
  # distance stage's copy of its rows laid out by descriptor, which for so few compounds is as
  # large as the table (it took 64 rows' worth of descriptors, four tables here).
  awk -v columns=400000 'BEGIN {
    line = "id,pIC50"; for (k = 1; k <= columns; ++k) line = line ",d" k; print line
    for (row = 1; row <= 16; ++row) {
      line = "c" row "," (5 + row % 3); for (k = 1; k <= columns; ++k) line = line "," ((k * row) % 10); print line
    }
  }' >wide.csv
  wide=$(peak_kb wide.csv)
  size_kb=$(($(wc -c <wide.csv) / 1024))
  table_kb=$((16 * 400000 * 4 / 1024))
  [ -n "$wide" ] && [ "$wide" -le $((base + 2 * size_kb + 2 * table_kb)) ]
  check "16 × 400,000 descriptors: peak RSS within twice the file and twice the table (${wide:-?} KB, base $base KB, file $size_kb KB, table $table_kb KB)" $?
  rm -f wide.csv
else
  skip "memory of a line of commas and of a wide file: needs /usr/bin/time and a build without sanitizers"
fi

echo "faults: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
