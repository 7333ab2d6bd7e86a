#!/usr/bin/env bash
# The core's layers, lowest first: a file under ROOT/src/zeli/<layer>/ or the facade's
# ROOT/include/zeli/<layer>/ may include its own or a lower layer ("zeli/<layer>/..."), Highway
# ("hwy/..."), a file beside it and system headers; never a higher layer, the umbrella header or a
# front (any other folder of ROOT/src, such as dialogue/). Layers joined by "+" stand side by side:
# each may include the layers below them, never the other (the two readers know nothing of each
# other). A front includes of the core only the front door (zeli/zeli.h), the general utilities of
# the base layer (ROOT/include/zeli/base/) and the version the build writes.
# Usage: layering.sh ROOT, or layering.sh --self-test to check the check on a planted tree.
source "$(dirname "$0")/lib.sh"
layers=(base dataset fixed_layout+delimited index report analysis)

# Every layer's name, one word each.
layer_names() { local group; for group in "${layers[@]}"; do printf '%s ' ${group//+/ }; done; }

# layer_violations ROOT: one line per violation; fails on any, and when the layer folders are not
# as expected (a renamed or added layer would otherwise go unchecked).
layer_violations() {
  local root=$1 src=$1/src out="" layer dir file fronts names
  names=$(layer_names)
  for layer in $names; do
    [ -d "$src/zeli/$layer" ] || out+="zeli layering: $src/zeli/$layer/ is missing"$'\n'
  done
  for dir in "$src"/zeli/*/ "$root"/include/zeli/*/; do
    [ -d "$dir" ] && [[ " $names " != *" $(basename "$dir") "* ]] && out+="zeli layering: $dir is not a known layer"$'\n'
  done
  fronts=$(find "$src" -mindepth 1 -maxdepth 1 -type d ! -name zeli -printf "%f\n" 2>/dev/null)
  for layer in $names; do
    [ -d "$src/zeli/$layer" ] || continue
    while IFS= read -r file; do
      out+=$(awk -v layer="$layer" -v layers="${layers[*]}" -v fronts="$fronts" \
        -v siblings="$(ls -A "$(dirname "$file")")" '
        BEGIN {
          n = split(layers, L, " ")
          for (i = 1; i <= n; i++) { m = split(L[i], G, "+"); for (j = 1; j <= m; j++) rank[G[j]] = i }
          split(fronts, F, "\n"); for (i in F) front[F[i]] = 1
          split(siblings, S, "\n"); for (i in S) here[S[i]] = 1
        }
        /^[ \t]*#[ \t]*include[ \t]*["<]/ {
          path = $0; sub(/^[ \t]*#[ \t]*include[ \t]*/, "", path)
          quoted = substr(path, 1, 1) == "\""
          path = substr(path, 2); sub(/[">].*/, "", path)
          other = ""
          if (path ~ /^zeli\/[^\/]+\//) {
            other = path; sub(/^zeli\//, "", other); sub(/\/.*/, "", other)
            if (other in rank && (rank[other] < rank[layer] || other == layer)) other = ""
          } else if (path ~ /^zeli\//) other = path
          else if (path ~ /\// && substr(path, 1, index(path, "/") - 1) in front)
            other = substr(path, 1, index(path, "/") - 1)
          else if (quoted && path !~ /^hwy\// && !(path in here)) other = path
          if (other != "")
            printf "zeli layering: %s:%d includes %s: %s may not include %s\n", FILENAME, FNR, path, layer, other
        }' "$file")$'\n'
    done < <(find "$src/zeli/$layer" "$root/include/zeli/$layer" -type f 2>/dev/null | sort)
  done
  out+=$(check_fronts "$root")
  out=$(printf '%s' "$out" | grep -v '^$')
  [ -z "$out" ] || { echo "$out"; return 1; }
}

# check_fronts ROOT: a front (any folder of ROOT/src but zeli/) includes of the core only the front
# door, the base layer's headers under ROOT/include/zeli/base/, and zeli/version.h, which the build
# writes from project().
check_fronts() {
  local root=$1 public
  public=$(cd "$root/include" 2>/dev/null && find zeli/zeli.h zeli/base -type f -name '*.h' 2>/dev/null | tr '\n' ' ')
  find "$root/src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) ! -path "$root/src/zeli/*" | sort |
    while IFS= read -r file; do
      awk -v public=" $public zeli/version.h " '
        /^[ \t]*#[ \t]*include[ \t]*["<]zeli\// {
          path = $0; sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", path); sub(/[">].*/, "", path)
          if (index(public, " " path " ") == 0)
            printf "zeli layering: %s:%d includes %s: a front may include only zeli/zeli.h and zeli/base/\n", FILENAME, FNR, path
        }' "$file"
    done
}

[ "${1:-}" != --self-test ] && { layer_violations "${1:?usage: layering.sh ROOT | --self-test}"; exit; }

# Self-test: a clean tree passes, then each planted include is caught, and nothing else; then a
# renamed layer folder fails the check.
enter_scratch
tree=$work
add() { mkdir -p "$(dirname "$tree/$1")" && printf '%s\n' "${@:2}" >>"$tree/$1"; }
add src/zeli/base/text.h '#pragma once'
add include/zeli/base/outcome.h '#pragma once' '#include "zeli/base/text.h"'
add src/zeli/dataset/table.h '#pragma once' '#include <vector>' '#include "hwy/aligned_allocator.h"' '#include "table_detail.h"'
add src/zeli/fixed_layout/reader.cpp '#include "zeli/dataset/table.h"' '#include "zeli/base/outcome.h"'
add include/zeli/delimited/reader.h '#include "zeli/dataset/table.h"' '#include "zeli/delimited/reader.h"'
add src/zeli/delimited/columns.cpp '#include "zeli/delimited/reader.h"' '#include "zeli/base/text.h"'
add src/zeli/dataset/table_detail.h '#pragma once'
add include/zeli/index/pairing.h '#include "zeli/dataset/table.h"' '#include <hwy/highway.h>' '  #  include "zeli/index/pairing.h"'
add src/zeli/index/pairing.cpp '#include "zeli/index/pairing.h"'
add src/zeli/report/report.cpp '#include "zeli/index/pairing.h"' '// #include "dialogue/answers.h"' '#include <sys/stat.h>'
add include/zeli/report/report.h '#pragma once'
add src/zeli/analysis/analysis.cpp '#include "zeli/report/report.h"' '#include "zeli/dataset/table_detail.h"'
add include/zeli/zeli.h '#include "zeli/report/report.h"'
add src/dialogue/answers.h '#include "zeli/zeli.h"' '#include "zeli/base/outcome.h"' '#include "zeli/version.h"'
got=$(layer_violations "$tree") || fail "a clean tree fails: $got"

add include/zeli/base/outcome.h '#include "zeli/dataset/table.h"'
add src/zeli/dataset/table.h '#include "zeli/index/pairing.h"' '#include <zeli/report/report.h>'
add src/zeli/fixed_layout/reader.cpp '#include "zeli/delimited/reader.h"'
add include/zeli/delimited/reader.h '#include "zeli/fixed_layout/reader.h"'
add include/zeli/index/pairing.h '#include "zeli/report/report.h"' '#include <zeli/zeli.h>' '#include "missing.h"'
add src/zeli/report/report.cpp '#include "dialogue/answers.h"' '# include <dialogue/answers.h>'
add src/dialogue/answers.h '#include "zeli/dataset/table_detail.h"' '#include "zeli/dataset/table.h"' '#include "zeli/report/report.h"'
expected="include/zeli/base/outcome.h:3 includes zeli/dataset/table.h: base may not include dataset
src/zeli/dataset/table.h:5 includes zeli/index/pairing.h: dataset may not include index
src/zeli/dataset/table.h:6 includes zeli/report/report.h: dataset may not include report
src/zeli/fixed_layout/reader.cpp:3 includes zeli/delimited/reader.h: fixed_layout may not include delimited
include/zeli/delimited/reader.h:3 includes zeli/fixed_layout/reader.h: delimited may not include fixed_layout
include/zeli/index/pairing.h:4 includes zeli/report/report.h: index may not include report
include/zeli/index/pairing.h:5 includes zeli/zeli.h: index may not include zeli/zeli.h
include/zeli/index/pairing.h:6 includes missing.h: index may not include missing.h
src/zeli/report/report.cpp:4 includes dialogue/answers.h: report may not include dialogue
src/zeli/report/report.cpp:5 includes dialogue/answers.h: report may not include dialogue
src/dialogue/answers.h:4 includes zeli/dataset/table_detail.h: a front may include only zeli/zeli.h and zeli/base/
src/dialogue/answers.h:5 includes zeli/dataset/table.h: a front may include only zeli/zeli.h and zeli/base/
src/dialogue/answers.h:6 includes zeli/report/report.h: a front may include only zeli/zeli.h and zeli/base/"
got=$(layer_violations "$tree") && fail "planted includes pass"
[ "$(sed "s|^zeli layering: $tree/||" <<<"$got")" = "$expected" ] ||
  fail "caught other than the planted includes:"$'\n'"$got"

mv "$tree/src/zeli/index" "$tree/src/zeli/pairing"
got=$(layer_violations "$tree") && fail "a renamed layer folder passes"
grep -q "zeli/index/ is missing" <<<"$got" && grep -q "zeli/pairing/ is not a known layer" <<<"$got" ||
  fail "a renamed layer folder: $got"
finish "layering self-test"
