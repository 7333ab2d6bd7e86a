#!/usr/bin/env bash
# Installs the built core into a scratch prefix, builds examples/library/ against it as another
# project would, and runs it. Needs BUILD (the build tree), SOURCE (the source tree) and CXX.
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/library_checks.sh
source "$tests_dir/library_checks.sh"
: "${BUILD:?}" "${SOURCE:?}" "${CXX:?}"
enter_scratch
prefix=$work/prefix

quietly "cmake --install into a scratch prefix" cmake --install "$BUILD" --prefix "$prefix"

# The headers: the facade (include/zeli/ and the version the build writes) and nothing else, and
# every quoted include of an installed header can be met from the prefix alone.
installed=$(cd "$prefix/include" && find . -type f | sort)
facade=$( (cd "$SOURCE/include" && find . -type f; echo ./zeli/version.h) | sort)
[ "$installed" = "$facade" ] || fail "the installed headers are not the facade:"$'\n'"$(diff <(echo "$facade") <(echo "$installed"))"
while IFS=: read -r header included; do
  [ -f "$prefix/include/$included" ] || fail "${header#"$prefix/"} includes $included, which is not installed"
done < <(grep -rHo '#include "[^"]*"' "$prefix/include" | sed 's/#include "\(.*\)"$/\1/')

quietly "examples/library does not configure against the installed package" \
  cmake -S "$SOURCE/examples/library" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_BUILD_TYPE=Release
quietly "examples/library does not build against the installed package" cmake --build "$work/build"

check_example "$work/build/zeli_example" "$SOURCE" "$work"

finish installed_package
