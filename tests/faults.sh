#!/usr/bin/env bash
# Drives the built program into faults: a disk that fills up or turns read-only while the report
# is written, data sets that are folders, unreadable, unreadable midway or not files at all, file
# names with control bytes, standard input closed or empty at a prompt, counts whose tables can't
# be allocated, numbers a million characters long, NUL bytes and invalid UTF-8, header-only and
# empty files; on the command line, hostile output paths and values, and interruptions while the
# report is written. The cases that take long (lines of a million fields, memory running out step
# by step, peak memory on large files) are tests/faults_heavy.sh.
# Every case that can't complete: a clear message, the right exit status (0 only for a data set
# that does not open), the earlier report untouched and no temporary file left behind.
# The environment it needs: tests/faults_common.sh; besides, ZELI_SLOW_WRITE names zeli_slow_write.
FAULTS=faults
source "$(dirname "$0")/faults_common.sh"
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
# A name typed with a NUL in it would open the name cut there: another file than the one named.
earlier_report .
run . 'five.csv\000junk\n5\n1\n6\n'
outcome "a name with a NUL typed" . 0 "NUL byte"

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
else
  skip "tables beyond the address space: $SANITIZERS needs a large address space"
fi

# ---- Numbers a million characters long. ----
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
# (U+0080-U+009F, UTF-8 C2 80-C2 9F), no bidirectional control (U+202A-U+202E, U+2066-U+2069,
# U+200E, U+200F, U+061C) and is valid UTF-8; zeli ended by itself.
printable() {
  ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$work/err.txt" && ! LC_ALL=C grep -q $'\xc2[\x80-\x9f]' "$work/err.txt" &&
    ! LC_ALL=C grep -Eq $'\xe2\x80[\x8e\x8f\xaa-\xae]|\xe2\x81[\xa6-\xa9]|\xd8\x9c' "$work/err.txt" &&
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

# A link at the report's name in a sticky folder anyone may write to (/tmp) is followed only as
# the kernel's rule for such links would: when it is the user's or the folder owner's. Another
# user's link there is refused, naming it and its owner; the file it names is left as it was.
if [ "$(id -u)" -eq 0 ]; then
  mkdir shared
  chmod 1777 shared
  printf 'root file\n' >root_file
  ln -s "$PWD/root_file" shared/report.csv
  chown -h nobody shared/report.csv
  cli five.csv -t 6 -o shared/report.csv -q
  [ "$rc" -eq 1 ] && grep -q 'symbolic link ".*shared/report.csv" belongs to nobody' "$work/err.txt" &&
    [ "$(cat root_file)" = "root file" ] && [ -L shared/report.csv ]
  check "-o another user's link in a shared folder: refused, the file it names kept" $? "rc=$rc; $(cat "$work/err.txt")"
  printable "-o another user's link in a shared folder"
  chown -h root shared/report.csv
  cli five.csv -t 6 -o shared/report.csv -q
  [ "$rc" -eq 0 ] && [ -L shared/report.csv ] && grep -q ZELI root_file
  check "-o the user's own link in a shared folder: followed" $? "rc=$rc; $(cat "$work/err.txt")"
  rm -r shared root_file
else
  skip "links in a shared folder: another user's link needs root to make"
fi

# The name -o gives is checked against the data set where the report is put in place, not only
# where the arguments are read: a link aimed at the data set while the report is written.
if [ -n "${ZELI_SLOW_WRITE:-}" ] && [ -x "$ZELI_SLOW_WRITE" ]; then
  for way in unnamed named; do
    printf 'other report\n' >other.csv
    ln -sfn other.csv swapped.csv
    rm -f "$work/waiting"
    extra=()
    [ "$way" = named ] && extra=(ZELI_TEST_NO_UNNAMED_TEMPORARY=1)
    env ZELI_TEST_WRITE_DELAY_MS=2000 ZELI_TEST_WRITE_WAITING="$work/waiting" "${extra[@]}" \
      timeout "$limit" "$ZELI_SLOW_WRITE" five.csv -t 6 -o swapped.csv -q </dev/null >/dev/null 2>"$work/err.txt" &
    pid=$!
    for _ in $(seq 600); do
      [ -e "$work/waiting" ] || ! kill -0 "$pid" 2>/dev/null && break
      sleep 0.1
    done
    ln -sfn five.csv swapped.csv
    wait "$pid"
    rc=$?
    [ "$rc" -eq 1 ] && grep -q 'now names the data set "five.csv"' "$work/err.txt" && cmp -s five.csv ../five.csv &&
      [ "$(cat other.csv)" = "other report" ] && [ -z "$(find . -name '*.csv.?*')" ]
    check "-o aimed at the data set during a $way write: refused, the data set kept" $? "rc=$rc; $(cat "$work/err.txt")"
  done
  rm -f other.csv swapped.csv
fi

# Without /proc (a private mount namespace) the unnamed temporary can't be given a name: the
# report goes through a named one. The sanitizers read their options and the threads from /proc
# (without it LeakSanitizer stops the process, whatever ASAN_OPTIONS says), so this case runs in
# the builds without them.
if [ -n "$SANITIZERS" ]; then
  skip "a report without /proc: $SANITIZERS reads its options and the threads from /proc"
elif unshare -m true 2>/dev/null; then
  unshare -m sh -c 'umount -l /proc && exec "$@"' sh \
    timeout "$limit" "$ZELI" five.csv -t 6 -o no_proc.csv -q </dev/null >/dev/null 2>"$work/err.txt"
  rc=$?
  [ "$rc" -eq 0 ] && grep -q ZELI no_proc.csv && [ -z "$(find . -name 'no_proc.csv.?*')" ]
  check "a report without /proc" $? "rc=$rc; $(cat "$work/err.txt")"
else
  skip "a report without /proc: no private mount namespace here"
fi

# SIGTERM and SIGHUP while the report is written: nothing left behind, the earlier report as it
# was; through an unnamed temporary and through a named one. zeli_slow_write waits midway, for far
# longer than the test takes, and makes the file $work/waiting as its wait starts: the signal goes
# once that file is there (within a minute however busy the machine), never after a guessed time.
if [ -n "${ZELI_SLOW_WRITE:-}" ] && [ -x "$ZELI_SLOW_WRITE" ]; then
  for signal in TERM HUP; do
    for way in unnamed named; do
      printf 'earlier report\n' >report.csv
      rm -f "$work/waiting"
      extra=()
      [ "$way" = named ] && extra=(ZELI_TEST_NO_UNNAMED_TEMPORARY=1)
      env ZELI_TEST_WRITE_DELAY_MS=600000 ZELI_TEST_WRITE_WAITING="$work/waiting" "${extra[@]}" \
        "$ZELI_SLOW_WRITE" five.csv -t 6 -o report.csv -q </dev/null >/dev/null 2>"$work/err.txt" &
      pid=$!
      for _ in $(seq 600); do
        [ -e "$work/waiting" ] || ! kill -0 "$pid" 2>/dev/null && break
        sleep 0.1
      done
      [ -e "$work/waiting" ]
      check "SIG$signal during a $way write: the write began and waits midway" $? "$(head -c 300 "$work/err.txt")"
      # The temporary has a name while the write waits (named), or none at all (unnamed).
      named_seen=$(find . -name 'report.csv.?*' | wc -l)
      kill -"$signal" "$pid"
      # The wait is ten minutes long: zeli must end through the signal, not through the wait's end
      # (a minute's grace, then SIGKILL).
      for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      lingered=""
      kill -0 "$pid" 2>/dev/null && { lingered="; still running a minute after it"; kill -KILL "$pid"; }
      { wait "$pid"; } 2>/dev/null
      rc=$?
      [ -z "$lingered" ] && [ "$rc" -ge 128 ]
      check "SIG$signal during a $way write: the signal ends zeli" $? "rc=$rc$lingered"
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
# Too little memory for the distance stage's threads (their stacks): zeli's own message, never
# the OpenMP runtime's. 16 MiB is too little for two threads' stacks and enough for the rest.
if [ -z "$SANITIZERS" ]; then
  for mb in $(seq 8 24); do
    (ulimit -v $((mb * 1024)) && exec timeout "$limit" "$ZELI" ../bzr.csv -t 6 -q --threads 2) </dev/null \
      >/dev/null 2>"$work/err.txt"
    rc=$?
    [ "$rc" -eq 127 ] && continue  # the loader could not map the libraries: zeli never started
    [ "$rc" -eq 0 ] || { [ "$rc" -eq 1 ] && grep -q "^zeli: not enough memory" "$work/err.txt"; }
    check "threads under ulimit -v of $mb MiB: completes, or zeli's message" $? "rc=$rc; $(head -c 200 "$work/err.txt")"
    printable "threads under ulimit -v of $mb MiB"
  done
else
  skip "threads under ulimit -v: $SANITIZERS needs a large address space"
fi
cli five.csv -t 6 -o ""
[ "$rc" -eq 2 ] && grep -q -- '-o is empty' "$work/err.txt"
check "-o empty: usage error" $? "rc=$rc; $(head -c 300 "$work/err.txt")"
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
# Bidirectional controls would show a message's words out of order: escaped as C1 controls are,
# in ids (a duplicate id is named), header names, file names and option values.
printf 'id,pIC50,D\342\200\256gnp.exe\n\342\200\256a,7.2,0\n\342\200\256a,6.8,7\nc\342\201\246,6.1,5\nd\330\234,5.4,1\ne,4.9,3\n' >bidi.csv
cli bidi.csv -t 6 -o -
[ "$rc" -eq 0 ] && grep -q 'xE2\\x80\\xAEa' "$work/err.txt"; check "bidi controls in ids: named, escaped" $? "rc=$rc; $(cat "$work/err.txt")"
printable "bidi controls in ids"
cli bidi.csv -t 6 --exclude $'D\u202egnp.exe' --exclude $'\u2067x\u2069'
printable "bidi controls in header names and option values"
cli $'\u202Ecsv.exe' -t 6
printable "a bidi control in the file name"
cli bidi.csv -t $'6\u200f' --delimiter $'\u061c'
printable "bidi marks in option values"
cd "$work" || exit 1

finish "$FAULTS"
