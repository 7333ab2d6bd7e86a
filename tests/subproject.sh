#!/usr/bin/env bash
# zeli inside another project (tests/subproject/, add_subdirectory): with the packages that only
# the program, tests and benchmarks use hidden from CMake, the project configures, builds the
# library alone, leaves its own targets' flags and build type as it set them, and
# examples/library's program on it gives the index. Needs SOURCE (zeli's source tree) and CXX.
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/library_checks.sh
source "$tests_dir/library_checks.sh"
: "${SOURCE:?}" "${CXX:?}"
enter_scratch

build=$work/build
quietly "the consumer project does not configure without the program's and tests' packages" \
  cmake -S "$SOURCE/tests/subproject" -B "$build" -DZELI_SOURCE="$SOURCE" -DCMAKE_CXX_COMPILER="$CXX" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
quietly "the consumer project does not build" cmake --build "$build" -j2

# zeli's own targets beyond the library are not there.
targets=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')
for target in zeli zeli_tests zeli_bench zeli_cli zeli_dialogue zeli_console zeli_reference; do
  grep -qx "$target" <<<"$targets" && fail "the consumer project has zeli's target $target"
done
# The consumer's build type is its own (none given, none set), and zeli's warnings and exactness
# flags stay on zeli's targets: the consumer's source is compiled with its own flags alone.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -z "$build_type" ] || fail "zeli set the consumer's build type to '$build_type'"
command=$(grep -F '"command"' "$build/compile_commands.json" | grep -F 'examples/library/main.cpp')
[ -n "$command" ] || fail "no compile command for the consumer's main.cpp"
for flag in -Wextra -fno-fast-math; do
  grep -qF -- "$flag" <<<"$command" && fail "zeli's $flag reached the consumer's main.cpp"
done
zeli_command=$(grep -F '"command"' "$build/compile_commands.json" | grep -F 'zeli/index/distance_profile.cpp')
grep -qF -- -ffp-contract=off <<<"$zeli_command" || fail "zeli's distance stage was built without -ffp-contract=off"

check_example "$build/zeli_example" "$SOURCE" "$work"
finish subproject
