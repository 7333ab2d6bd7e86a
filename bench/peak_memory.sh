#!/usr/bin/env bash
# A run's peak memory against the descriptor table it reads (n × d × 4 bytes), for the command
# line and the dialogue, on generated data sets: tall (50,000 × 200) and wide (1,000 × 15,000)
# unless told otherwise. Each run prints its wall time, its peak resident memory, the table's
# size, their ratio and whether the peak stays within 1.25 × the table + 16 MiB.
#
# Usage: bench/peak_memory.sh [build-dir]          (default: build/release)
#   SHAPES="50000x200 1000x15000" THRESHOLD=7
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build/release}
shapes=${SHAPES:-50000x200 1000x15000}
threshold=${THRESHOLD:-7}
zeli=$(realpath "$build/zeli")
make_dataset=$build/bench/zeli_make_dataset
for program in "$zeli" "$make_dataset"; do
  [[ -x $program ]] || { echo "peak_memory.sh: $program is missing; build $build first" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "peak_memory.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints one line of the table from /usr/bin/time's report in time.txt.
report() {
  local shape=$1 front=$2 tableBytes=$3
  awk -F': ' -v shape="$shape" -v front="$front" -v table="$tableBytes" '
    /Elapsed \(wall clock\)/ {wall = $2}
    /Maximum resident set size/ {peak = $2 * 1024}
    END {
      mib = 1024 * 1024
      within = peak <= 1.25 * table + 16 * mib ? "yes" : "NO"
      printf "%-12s %-9s %9s %10.1f %10.1f %6.2f  %s\n", shape, front, wall, peak / mib, table / mib, peak / table, within
    }' "$work/time.txt"
}

printf "%-12s %-9s %9s %10s %10s %6s  %s\n" shape front wall "peak MiB" "table MiB" ratio "<= 1.25 table + 16 MiB"
for shape in $shapes; do
  compounds=${shape%x*}
  descriptors=${shape#*x}
  name=set_$shape
  "$make_dataset" "$compounds" "$descriptors" 1 "$work/$name.csv" >/dev/null
  tableBytes=$((compounds * descriptors * 4))

  /usr/bin/time -v -o "$work/time.txt" "$zeli" "$work/$name.csv" -t "$threshold" -q >"$work/stdout.txt" 2>"$work/stderr.txt" || {
    echo "peak_memory.sh: zeli $name.csv failed:" >&2
    cat "$work/stderr.txt" >&2
    exit 1
  }
  report "$shape" "command" "$tableBytes"

  (cd "$work" && printf '%s\n%s\n%s\n%s\n' "$name" "$compounds" "$descriptors" "$threshold" |
    /usr/bin/time -v -o time.txt "$zeli" >stdout.txt 2>stderr.txt) || {
    echo "peak_memory.sh: the dialogue on $name failed:" >&2
    cat "$work/stderr.txt" >&2
    exit 1
  }
  grep -aq 'ZELventicity Index' "$work/stdout.txt" || { echo "peak_memory.sh: the dialogue gave no index" >&2; exit 1; }
  report "$shape" "dialogue" "$tableBytes"
  rm -f "$work/$name.csv" "$work/Output_ZELI.csv"
done
