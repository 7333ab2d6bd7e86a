#!/usr/bin/env bash
# zeli.exe's notices against what its link really put in: every archive and start-up object the
# linker took (the link map's "Archive member included" part), and the header-only libraries
# whose code the map's sections name, must each have their heading in THIRD-PARTY-NOTICES. A
# library that the link takes in and no table row covers fails, so that a new one can't ship
# without its licence. Needs MAP (build/windows/zeli.map) and NOTICES in the environment, or
# --self-test, which runs the check on a small map with a library planted that no row covers.
source "$(dirname "$0")/lib.sh"

# The heading in THIRD-PARTY-NOTICES that covers a linked archive or object; "" for zeli's own.
heading_for_archive() {
  case "$1" in
    libzeli_*.a | objects.a) echo "" ;;
    libstdc++.a | libgcc.a | libgcc_eh.a | libgomp.a | crtbegin.o | crtend.o)
      echo "GCC runtime: libstdc++, libgcc and libgomp" ;;
    libpthread.a | libwinpthread.a) echo "winpthreads (MinGW-w64)" ;;
    crt2.o) echo "MinGW-w64 runtime: start-up code" ;;
    libmingw32.a | libmingwex.a | libmsvcrt.a | libmoldname.a | libkernel32.a | libshell32.a | libuser32.a | \
      libadvapi32.a) echo "MinGW-w64 runtime" ;;
    libhwy.a) echo "Highway" ;;
    *) return 1 ;;
  esac
}

# gdtoa's sources in MinGW-w64's C runtime (mingw-w64-crt/gdtoa/), as libmingwex.a names their
# objects: one of them linked in needs gdtoa's notices.
gdtoa_members='lib64_libmingwex_a-(arithchk|dmisc|dtoa|g__fmt|g_dfmt|g_ffmt|g_xfmt|gdtoa|gethex|gmisc|hd_init|hexnan|misc|qnan|smisc|strtodg|strtodnrp|strtof|strtopx|sum|ulp)\.o'

# Header-only libraries, by the namespace their code's sections carry in the map.
header_only=("3fmt:{fmt}" "3CLI:CLI11" "8nlohmann:nlohmann-json" "10fast_float:fast_float")

# check_notices MAP NOTICES: one check per heading the map calls for, and a failure for every
# archive or object no row covers.
check_notices() {
  local map=$1 notices=$2 headings=() item heading
  local included
  included=$(sed -n '1,/^Discarded input sections/p' "$map")
  while read -r item; do
    if ! heading=$(heading_for_archive "$item"); then
      fail "zeli.exe links $item, which no notice covers: add it to scripts/third-party-notices and to this table"
      continue
    fi
    [ -n "$heading" ] && headings+=("$heading")
  done < <(grep -oE '[^ /()]+\.(a|o)\b' <<<"$included" | grep -E '\.a$|^crt[^.]*\.o$' | LC_ALL=C sort -u)
  grep -qE "$gdtoa_members" <<<"$included" && headings+=("gdtoa (MinGW-w64)" "gdtoa's qnan.c and strtodnrp.c (MinGW-w64)")
  for item in "${header_only[@]}"; do
    grep -q "N${item%%:*}" "$map" && headings+=("${item#*:}")
  done
  [ "${#headings[@]}" -gt 0 ] || fail "the map names no library at all: is $map a link map?"
  while read -r heading; do
    grep -qxF -- "$heading" "$notices"; check "THIRD-PARTY-NOTICES has \"$heading\", which zeli.exe links in" $?
  done < <(printf '%s\n' "${headings[@]}" | LC_ALL=C sort -u)
}

if [ "${1:-}" = --self-test ]; then
  enter_scratch
  # A map as ld writes it, with libzstd.a planted, which no row covers, and gdtoa's strtodg.o.
  cat >map.txt <<'EOF'
Archive member included to satisfy reference by file (symbol)

/usr/x86_64-w64-mingw32/lib/libmingwex.a(lib64_libmingwex_a-strtodg.o)
                              /usr/x86_64-w64-mingw32/lib/libmsvcrt.a(lib64_libmsvcrt_common_a-mbrtowc.o) (__strtodg)
/usr/lib/libzstd.a(zstd_compress.o)
                              CMakeFiles/zeli.dir/objects.a(main.cpp.obj) (ZSTD_compress)

Discarded input sections

 .text$_ZN3fmt2v96detail5writeIcEEvv
EOF
  printf '%s\n' 'MinGW-w64 runtime' 'gdtoa (MinGW-w64)' "gdtoa's qnan.c and strtodnrp.c (MinGW-w64)" '{fmt}' >notices.txt
  output=$(check_notices map.txt notices.txt; finish inner)
  grep -q 'zeli.exe links libzstd.a, which no notice covers' <<<"$output" && grep -q 'inner: 4 passed, 1 failed' <<<"$output"
  check "a library no row covers fails, the rest are found" $? "$output"
  printf '%s\n' 'MinGW-w64 runtime' '{fmt}' >notices.txt
  output=$(check_notices map.txt notices.txt; finish inner)
  grep -q 'FAIL: THIRD-PARTY-NOTICES has "gdtoa (MinGW-w64)"' <<<"$output"
  check "a notice missing for a linked library fails" $? "$output"
  finish windows_notices_self_test
  exit
fi

: "${MAP:?}" "${NOTICES:?}"
[ -s "$MAP" ] || { echo "FAIL: no link map $MAP (the windows preset writes it beside zeli.exe)"; exit 1; }
check_notices "$MAP" "$NOTICES"
finish windows_notices
