#!/usr/bin/env bash
# What the chance level and the permutation test cost the whole program: OLD (a zeli without them,
# main's build) at one threshold against NEW with 999 permutations, on generated data sets. Runs
# alternate between the two programs; both must give the same threshold row (NEW's first six
# columns are OLD's), and NEW's test must run. Prints each program's best and median wall time and
# the ratios NEW / OLD.
#
# Usage: bench/meaning.sh OLD_ZELI NEW_ZELI [build-dir]   (build-dir: where zeli_make_dataset is;
#                                                        default build/release)
#   SIZES="8000x200 100000x200"  data sets, compounds x descriptors
#   RUNS=5                       runs of each program per data set
#   THREADS=2                    --threads of both
#   PERMUTATIONS=999             NEW's --permutations
set -euo pipefail

[[ $# -ge 2 ]] || { sed -n '2,13p' "$0" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
cd "$(dirname "$0")/.."
build=${3:-build/release}
sizes=${SIZES:-8000x200 100000x200}
runs=${RUNS:-5}
threads=${THREADS:-2}
permutations=${PERMUTATIONS:-999}
make_dataset=$build/bench/zeli_make_dataset
for program in "$old" "$new" "$make_dataset"; do
  [[ -x $program ]] || { echo "meaning.sh: $program is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_once PROGRAM ARGS...: runs it on the data set and sets run_seconds (wall time); its table
# is in $work/out.txt.
run_once() {
  local start end
  start=$EPOCHREALTIME
  if ! "$@" "$work/set.csv" -t 7 -q --threads "$threads" >"$work/out.txt" 2>"$work/err.txt"; then
    echo "meaning.sh: $* failed:" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  run_seconds=$(awk "BEGIN {printf \"%.3f\", $end - $start}")
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

printf '%-12s %10s %10s %10s %10s %12s %10s\n' size old_best old_median new_best new_median ratio_median ratio_best
for size in $sizes; do
  n=${size%x*}
  d=${size#*x}
  "$make_dataset" "$n" "$d" 1 "$work/set.csv"
  old_times=() new_times=()
  for ((run = 1; run <= runs; run++)); do
    # Alternate which program goes first, so that neither always meets a warm or cold cache.
    order=(old new)
    ((run % 2 == 0)) && order=(new old)
    for which in "${order[@]}"; do
      if [[ $which == old ]]; then
        run_once "$old"
        old_times+=("$run_seconds")
        old_row=$(tail -n 1 "$work/out.txt")
      else
        run_once "$new" --permutations "$permutations"
        new_times+=("$run_seconds")
        new_row=$(tail -n 1 "$work/out.txt")
        [[ $(head -n 1 "$work/out.txt") == *,P,NullLow,NullHigh,* ]] ||
          { echo "meaning.sh: $size: NEW ran no permutation test" >&2; exit 1; }
      fi
    done
    if [[ $(cut -d, -f1-6 <<<"$new_row") != "$old_row" ]]; then
      echo "meaning.sh: $size: NEW's row $new_row is not OLD's $old_row" >&2
      exit 1
    fi
  done
  old_best=$(printf '%s\n' "${old_times[@]}" | sort -g | head -1)
  new_best=$(printf '%s\n' "${new_times[@]}" | sort -g | head -1)
  old_median=$(printf '%s\n' "${old_times[@]}" | median)
  new_median=$(printf '%s\n' "${new_times[@]}" | median)
  printf '%-12s %10.3f %10.3f %10.3f %10.3f %12.3f %10.3f\n' "$size" "$old_best" "$old_median" "$new_best" \
    "$new_median" "$(awk "BEGIN {print $new_median / $old_median}")" "$(awk "BEGIN {print $new_best / $old_best}")"
done
