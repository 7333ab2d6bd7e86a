# What zeli's shell tests share, sourced by each before anything else: the count of checks and
# the closing line, a scratch folder, zeli run with arguments or with the dialogue's answers, and
# the expected texts kept in tests/golden. ZELI names the program; EMULATOR, when set, what runs
# it (Wine, for zeli.exe).
set -u
tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
passed=0
failed=0
skipped=0

check() {  # check NAME CONDITION-RESULT(0/1) [DETAIL]
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1${3:+ ($3)}"; fi
}
fail() {  # fail WHAT: a check that failed, said as it is
  failed=$((failed + 1))
  echo "FAIL: $*"
}
skip() { skipped=$((skipped + 1)); echo "SKIP: $1"; }

# finish NAME: the closing line, and the script's exit status. Scripts whose checks are written
# `condition || fail ...` count only failures.
finish() {
  local counts="$passed passed, $failed failed"
  [ "$passed" -eq 0 ] && counts="$failed failed"
  [ "$skipped" -eq 0 ] || counts+=", $skipped skipped"
  echo "$1: $counts"
  [ "$failed" -eq 0 ]
}

# enter_scratch: a folder of the test's own, removed at exit, becomes the current folder; `work`
# holds its path.
enter_scratch() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
}

# The program as the tests start it: through the emulator, when there is one.
zeli_command() {
  local emulator=()
  [ -n "${EMULATOR:-}" ] && read -r -a emulator <<<"$EMULATOR"
  "${emulator[@]}" "$ZELI" "$@"
}

# run ARGS...: the command line with no standard input; sets rc, output in out.txt and err.txt.
run() {
  zeli_command "$@" </dev/null >out.txt 2>err.txt
  rc=$?
}

# run_dialogue ANSWERS: the dialogue with ANSWERS (printf %b escapes) on standard input; sets rc,
# output in out.txt and err.txt.
run_dialogue() {
  printf '%b' "$1" | zeli_command >out.txt 2>err.txt
  rc=$?
}

same() { cmp -s "$1" "$2"; }

# The dialogue's report with the ids written as the file writes them (whole numbers here), as the
# command line's -o report has them.
ids_as_text() { sed -E 's/^([0-9-]+)\.0000,/\1,/; s/,([0-9-]+)\.0000$/,\1/' "$1"; }
# without_space_columns [REPORT]: the command line's report (or standard input) without its last two
# columns, each compound's nearest compound in descriptor space and the distance to it: the
# dialogue's columns, as the golden reports hold them (whose ids need no quotes).
without_space_columns() {
  sed -E '1s/Nearest_In_Descriptor_Space,Descriptor_Space_Distance,$//; 2,$s/,[^,]*,[^,]*$//' "${1:--}"
}

# need_golden NAME...: each expected text is in GOLDEN; a missing one must not pass for an empty one.
need_golden() {
  local golden
  for golden in "$@"; do
    [ -s "$GOLDEN/$golden" ] || { echo "FAIL: no expected text $GOLDEN/$golden"; exit 1; }
  done
}

# banner: the dialogue's banner as recorded in GOLDEN, with this build's version (ZELI_VERSION) in
# its title; the title and its padding keep their 42 columns whatever the version's length.
banner() {
  awk -v version="$ZELI_VERSION" '
    /ZELVENTICITY INDEX\(ZELI\) / {
      start = index($0, "ZELVENTICITY"); tab = index($0, "\t")
      title = "ZELVENTICITY INDEX(ZELI) " version " "
      width = tab - start; if (length(title) >= width) width = length(title) + 1
      printf "%s%-" width "s%s\n", substr($0, 1, start - 1), title, substr($0, tab); next
    }
    { print }' "$GOLDEN/banner.txt"
}
