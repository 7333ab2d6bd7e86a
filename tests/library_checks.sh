# What the consumer tests (installed_package.sh, subproject.sh) share, for them to source after
# tests/lib.sh, once they have set `work` (a scratch folder).

# Any output only when a step fails: then it is the whole story.
quietly() {  # quietly WHAT COMMAND...
  local what=$1; shift
  if ! "$@" >"$work/log" 2>&1; then cat "$work/log"; echo "FAIL: $what"; exit 1; fi
}

# check_example EXAMPLE SOURCE WORK runs examples/library's program on bzr.csv, a malformed file
# and a bad threshold, and fails for each difference.
check_example() {
  local example=$1 source=$2 work=$3 expected rc
  # The index of bzr.csv at 7 as the console writes it: the report's line without the space.
  expected=$(sed -n 's/^ZELventicity Index (ZELI): /ZELventicity Index (ZELI):/p' "$source/tests/golden/bzr_report.csv")
  [ -n "$expected" ] || fail "no index line in tests/golden/bzr_report.csv"
  "$example" "$source/examples/bzr.csv" 7 >"$work/out" 2>"$work/err"
  rc=$?
  [ "$rc" -eq 0 ] && [ "$(cat "$work/out")" = "$expected" ] && [ "$(wc -l <"$work/out")" -eq 1 ] ||
    fail "bzr.csv at 7: status $rc, wrote '$(cat "$work/out" "$work/err")', expected '$expected'"

  # A descriptor that is not a number, on line 3: status 1, the reader's message, no index.
  printf 'CompNo,pActivity,d1,d2\n1,6.5,1.0,2.0\n2,7.5,abc,3.0\n3,8.0,1.5,2.5\n' >"$work/bad.csv"
  "$example" "$work/bad.csv" 7 >"$work/out" 2>"$work/err"
  rc=$?
  [ "$rc" -eq 1 ] && [ ! -s "$work/out" ] && head -n 1 "$work/err" | grep -q '^zeli: error in data set file .*line 3[,:]' ||
    fail "malformed file: status $rc, stdout '$(cat "$work/out")', stderr '$(cat "$work/err")'"

  # A threshold that is not a number is a usage error.
  "$example" "$source/examples/bzr.csv" 7x >/dev/null 2>&1
  rc=$?
  [ "$rc" -eq 2 ] || fail "threshold '7x': status $rc, expected 2"
}
