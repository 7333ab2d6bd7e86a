#!/usr/bin/env bash
# The faults that take long, apart from tests/faults.sh (CTest's faults_heavy, labelled heavy: run
# with `ctest --preset release -L heavy`): memory running out at every step of a growing address
# space, lines of a million fields, and peak memory in proportion to a 50 MB line of commas (alone
# and over a record) and to a file of 16 compounds × 400,000 descriptors. The large files come
# from zeli_test_file, in time linear in their size.
# Every case that can't complete: a clear message, exit status 1, the earlier report untouched and
# no temporary file left behind. The environment it needs: tests/faults_common.sh.
FAULTS=faults_heavy
source "$(dirname "$0")/faults_common.sh"

# ---- Memory running out after the tables. ----
if [ -z "$SANITIZERS" ]; then
  # In the reader, the distance stage or the report. The address space grows step by step from
  # where the program can't even load to where the run completes; at every step the run must end
  # cleanly. One thread, so that no thread stacks blur the steps.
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
  skip "memory running out: $SANITIZERS needs a large address space"
fi

# ---- Lines of a million fields. ----
# Two records of 1,000,000 fields: 999,998 descriptors. The header's names are short (2 MB in
# all) and the last one stands out: Dlast.
"$TEST_FILE" repeated-names 999998 2 >wide.csv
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
rm -f wide.csv wide_bad.csv

# ---- Memory in proportion to the input: a line of commas is a header of empty names. ----
# Peak RSS (/usr/bin/time -v, Debian's package `time`) within twice the file's size beyond what a
# five-compound run takes.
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
  # The same header over a record: what the columns need beyond their names is a byte or two each,
  # nothing in proportion to the header for a record much shorter than it. Twice the file, and
  # the table the record would fill (4 bytes a column).
  printf '1,7,2\n' >>commas.csv
  over=$(peak_kb commas.csv)
  table_kb=$((50000000 * 4 / 1024))
  [ -n "$over" ] && [ "$over" -le $((base + 2 * size_kb + table_kb)) ]
  check "a 50 MB header over one record: peak RSS within twice the file and the table (${over:-?} KB, base $base KB, file $size_kb KB, table $table_kb KB)" $?
  "$ZELI" commas.csv -t 6 -q >/dev/null 2>err.txt
  rc=$?
  [ "$rc" -eq 1 ] && grep -q 'line 2: found 3 fields, expected 50000001' err.txt
  check "a 50 MB header over one record: refused, naming the record" $? "rc=$rc; $(head -c 300 err.txt)"
  rm -f commas.csv
  # A wide file that reads: 16 compounds × 400,000 descriptors of one digit. Its header's names
  # and the search for repeated names stay in proportion too: twice the file, the table, and the
  # distance stage's copy of its rows laid out by descriptor, which for so few compounds is as
  # large as the table (it took 64 rows' worth of descriptors, four tables here).
  "$TEST_FILE" numbered-names 400000 16 >wide.csv
  wide=$(peak_kb wide.csv)
  size_kb=$(($(wc -c <wide.csv) / 1024))
  table_kb=$((16 * 400000 * 4 / 1024))
  [ -n "$wide" ] && [ "$wide" -le $((base + 2 * size_kb + 2 * table_kb)) ]
  check "16 × 400,000 descriptors: peak RSS within twice the file and twice the table (${wide:-?} KB, base $base KB, file $size_kb KB, table $table_kb KB)" $?
  rm -f wide.csv
elif [ -n "$SANITIZERS" ]; then
  skip "memory of a line of commas and of a wide file: $SANITIZERS changes the program's memory"
else
  check "memory of a line of commas and of a wide file: /usr/bin/time is there (scripts/setup-packages installs it)" 1
fi

finish "$FAULTS"
