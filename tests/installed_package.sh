#!/usr/bin/env bash
# Installs the built core into a scratch prefix, builds examples/library/ against it as another
# project would, and runs it. Needs BUILD (the build tree), SOURCE (the source tree) and CXX.
set -u
: "${BUILD:?}" "${SOURCE:?}" "${CXX:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Any output only when a step fails: then it is the whole story.
quietly() {  # quietly WHAT COMMAND...
  local what=$1; shift
  if ! "$@" >"$work/log" 2>&1; then cat "$work/log"; echo "FAIL: $what"; exit 1; fi
}

quietly "cmake --install into a scratch prefix" cmake --install "$BUILD" --prefix "$prefix"

# The headers: the umbrella is there, no internal one is, and every quoted include of an
# installed header can be met from the prefix alone.
[ -f "$prefix/include/zeli/zeli.h" ] || fail "include/zeli/zeli.h was not installed"
internal=$(cd "$prefix" && find . -name '*_internal.h')
[ -z "$internal" ] || fail "internal headers were installed: $internal"
while IFS=: read -r header included; do
  [ -f "$prefix/include/$included" ] || fail "${header#"$prefix/"} includes $included, which is not installed"
done < <(grep -rHo '#include "[^"]*"' "$prefix/include" | sed 's/#include "\(.*\)"$/\1/')

quietly "examples/library does not configure against the installed package" \
  cmake -S "$SOURCE/examples/library" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_BUILD_TYPE=Release
quietly "examples/library does not build against the installed package" cmake --build "$work/build"
example=$work/build/zeli_example

# The index of bzr.csv at 7 as the console writes it: the report's line without the space.
expected=$(sed -n 's/^ZELventicity Index (ZELI): /ZELventicity Index (ZELI):/p' "$SOURCE/tests/golden/bzr_report.csv")
[ -n "$expected" ] || fail "no index line in tests/golden/bzr_report.csv"
"$example" "$SOURCE/examples/bzr.csv" 7 >"$work/out" 2>"$work/err"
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
"$example" "$SOURCE/examples/bzr.csv" 7x >/dev/null 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "threshold '7x': status $rc, expected 2"

exit "$failed"
