#!/usr/bin/env bash
# Times the whole program, zeli, against zeli_reference (the same program with the plain
# step-by-step distance profile and pairing) on generated data sets. Runs alternate between the
# two programs, with the same answers on standard input, and both must write the same bytes to
# standard output and to Output_ZELI.csv; zeli must write nothing on standard error.
#
# Usage: bench/compare.sh [build-dir]          (default: build/release)
#   SIZES="3000x200 8000x200"  data sets, compounds x descriptors
#   RUNS=2                     runs of each program per data set
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build/release}
sizes=${SIZES:-3000x200 8000x200}
runs=${RUNS:-2}
zeli=$build/zeli
reference=$build/tests/support/zeli_reference
make_dataset=$build/bench/zeli_make_dataset
for program in "$zeli" "$reference" "$make_dataset"; do
  [[ -x $program ]] || { echo "compare.sh: $program is missing; build $build first" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "compare.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_once <program> <directory> <answers>: runs the program in <directory> on the data set and
# sets run_seconds (wall time) and run_kib (peak resident memory).
run_once() {
  local program=$1 directory=$2 answers=$3 start end
  mkdir -p "$directory"
  ln -sf "$work/set.csv" "$directory/set.csv"
  rm -f "$directory/Output_ZELI.csv"
  start=$EPOCHREALTIME
  if ! (cd "$directory" && printf '%b' "$answers" |
    /usr/bin/time -f '%M' -o peak.txt "$program" >stdout.txt 2>stderr.txt); then
    echo "compare.sh: $(basename "$program") failed:" >&2
    cat "$directory/stderr.txt" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  run_seconds=$(awk "BEGIN {printf \"%.3f\", $end - $start}")
  run_kib=$(tail -n 1 "$directory/peak.txt")
}

printf '%-10s %-14s %10s %10s %10s %6s %12s %12s\n' size program best_s median_s peak_MiB runs ratio_median ratio_best
for size in $sizes; do
  n=${size%x*}
  d=${size#*x}
  "$make_dataset" "$n" "$d" 1 "$work/set.csv"
  answers="set\n$n\n$d\n6.5\n"
  fast_times=() plain_times=() fast_peak=0 plain_peak=0
  for ((run = 1; run <= runs; run++)); do
    # Alternate which program goes first, so that neither always meets a warm or cold cache.
    order=(fast plain)
    ((run % 2 == 0)) && order=(plain fast)
    for which in "${order[@]}"; do
      if [[ $which == fast ]]; then
        run_once "$(realpath "$zeli")" "$work/fast" "$answers"
        fast_times+=("$run_seconds")
        ((run_kib > fast_peak)) && fast_peak=$run_kib
        if [[ -s $work/fast/stderr.txt ]]; then
          echo "compare.sh: zeli wrote on standard error:" >&2
          cat "$work/fast/stderr.txt" >&2
          exit 1
        fi
      else
        run_once "$(realpath "$reference")" "$work/plain" "$answers"
        plain_times+=("$run_seconds")
        ((run_kib > plain_peak)) && plain_peak=$run_kib
      fi
    done
    for file in stdout.txt Output_ZELI.csv; do
      if ! cmp -s "$work/fast/$file" "$work/plain/$file"; then
        echo "compare.sh: $size: $file differs between zeli and zeli_reference" >&2
        exit 1
      fi
    done
  done
  best_fast=$(printf '%s\n' "${fast_times[@]}" | sort -g | head -1)
  best_plain=$(printf '%s\n' "${plain_times[@]}" | sort -g | head -1)
  median_fast=$(printf '%s\n' "${fast_times[@]}" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')
  median_plain=$(printf '%s\n' "${plain_times[@]}" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')
  printf '%-10s %-14s %10s %10s %10.1f %6s\n' "$size" zeli "$best_fast" "$median_fast" \
    "$(awk "BEGIN {print $fast_peak / 1024}")" "$runs"
  printf '%-10s %-14s %10s %10s %10.1f %6s %12.1f %12.1f\n' "$size" zeli_reference "$best_plain" "$median_plain" \
    "$(awk "BEGIN {print $plain_peak / 1024}")" "$runs" "$(awk "BEGIN {print $median_plain / $median_fast}")" \
    "$(awk "BEGIN {print $best_plain / $best_fast}")"
done
echo "Outputs identical (standard output and Output_ZELI.csv). Ratios: reference time / zeli time, of the"
echo "medians and of the best runs (the best run is the one least disturbed by other work on the machine)."
