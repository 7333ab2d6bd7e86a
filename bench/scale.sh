#!/usr/bin/env bash
# A run of the whole program on a large generated data set (100,000 compounds x 200 descriptors
# unless told otherwise): prints the wall time, the peak memory and the index line.
#
# Usage: bench/scale.sh [build-dir]          (default: build/release)
#   COMPOUNDS=100000 DESCRIPTORS=200
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build/release}
compounds=${COMPOUNDS:-100000}
descriptors=${DESCRIPTORS:-200}
zeli=$(realpath "$build/zeli")
make_dataset=$build/bench/zeli_make_dataset
for program in "$zeli" "$make_dataset"; do
  [[ -x $program ]] || { echo "scale.sh: $program is missing; build $build first" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "scale.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_dataset" "$compounds" "$descriptors" 1 "$work/scale.csv"
echo "data set: $compounds compounds x $descriptors descriptors, $(du -m "$work/scale.csv" | cut -f1) MB"

cd "$work"
printf 'scale\n%s\n%s\n6.5\n' "$compounds" "$descriptors" |
  /usr/bin/time -v -o time.txt "$zeli" >stdout.txt 2>stderr.txt || {
  echo "scale.sh: zeli failed:" >&2
  cat stderr.txt >&2
  exit 1
}
grep -a 'ZELventicity Index' stdout.txt
awk -F': ' '/Elapsed \(wall clock\)/ {print "wall time: " $2}
            /Maximum resident set size/ {printf "peak memory: %.1f MiB\n", $2 / 1024}
            /User time/ {print "user time: " $2 " s"}' time.txt
echo "report: $(wc -l <Output_ZELI.csv) lines, $(du -m Output_ZELI.csv | cut -f1) MB"
