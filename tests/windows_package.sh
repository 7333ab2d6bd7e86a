#!/usr/bin/env bash
# The Windows package as a user unpacks it: its files, text files with CR LF, the licences,
# zeli.exe without debug sections, and version details that agree with `zeli --version`. Needs
# ZIP (the package), EMULATOR (Wine) and OBJDUMP (MinGW-w64's) in the environment; check and
# the rest are tests/lib.sh's.
source "$(dirname "$0")/lib.sh"
: "${ZIP:?}" "${EMULATOR:?}" "${OBJDUMP:?}"
read -r -a emulator <<<"$EMULATOR"
enter_scratch

[ -s "$ZIP" ] || { echo "FAIL: no package $ZIP (scripts/build-windows makes it)"; exit 1; }
unzip -q "$ZIP" -d "$work" || { echo "FAIL: $ZIP does not unpack"; exit 1; }
folder=$work/zeli-windows-x86_64
expected=$'LICENSE.txt\nREADME.txt\nTHIRD-PARTY-NOTICES.txt\nexamples/README.txt\nexamples/bzr.csv\nexamples/five.csv\nzeli.exe'
listed=$(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$listed" = "$expected" ]; check "the package's files" $? "$listed"

for text in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt examples/README.txt; do
  [ -s "$folder/$text" ] && [ "$(grep -c $'\r$' "$folder/$text")" -eq "$(wc -l <"$folder/$text")" ]
  check "$text: CR LF at every line end" $?
done
head -5 "$folder/README.txt" | grep -q 'Windows'; check "README.txt is the one for Windows" $?
grep -q 'Drag a data set' "$folder/README.txt" && grep -q 'SmartScreen' "$folder/README.txt"
check "README.txt: drag and drop, then SmartScreen" $?
# The commands as PowerShell runs them (a program in the current folder needs .\), and the
# examples' answers as the zip lays them out (the data sets in examples\, the dialogue run from
# zeli.exe's folder).
! grep -qE '^ +zeli\.exe (examples\\|/\?|-)' "$folder/README.txt" "$folder/examples/README.txt" &&
  grep -qF '.\zeli.exe examples\bzr.csv -t 7' "$folder/README.txt" &&
  grep -qF 'answer examples\five' "$folder/examples/README.txt" && grep -qF '.\zeli.exe examples\five.csv -t 6' "$folder/examples/README.txt"
check "README.txt and examples\\README.txt: commands as PowerShell takes them, paths as the zip lays them out" $?
grep -q 'MIT' "$folder/LICENSE.txt"; check "LICENSE.txt: the MIT licence" $?
for part in CLI11 Highway '{fmt}' fast_float nlohmann-json winpthreads libgomp 'GCC RUNTIME LIBRARY EXCEPTION' bzr.csv; do
  grep -qF -- "$part" "$folder/THIRD-PARTY-NOTICES.txt"; check "THIRD-PARTY-NOTICES.txt names $part" $?
done

sections=$("$OBJDUMP" -h "$folder/zeli.exe")
! grep -q '\.debug' <<<"$sections"; check "zeli.exe: no debug sections" $?
grep -q '\.rsrc' <<<"$sections"; check "zeli.exe: a resource section" $?

# The version details: the fixed file version and the ProductVersion string, against --version.
resource_version=$(/usr/bin/python3 - "$folder/zeli.exe" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO's signature
ms, ls = struct.unpack_from("<II", data, at + 8)
fixed = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
key = "ProductVersion\0".encode("utf-16-le")
start = data.find(key) + len(key)
start += (4 - start % 4) % 4  # the value is aligned to 32 bits
end = data.find(b"\0\0", start)
end += (end - start) % 2
text = data[start:end].decode("utf-16-le")
print(".".join(map(str, fixed)), text)
PY
)
program_version=$("${emulator[@]}" "$folder/zeli.exe" --version </dev/null 2>/dev/null | tr -d '\r' | awk '{print $2}')
read -r fixed product <<<"$resource_version"
[ -n "$program_version" ] && [ "$product" = "$program_version" ] && [[ "$fixed" == "$program_version".* ]]
check "version resource ($fixed, $product) is zeli --version ($program_version)" $?
# The icon in the sizes Explorer shows, up to a large-icons view's 256 pixels (0 in a
# GRPICONDIRENTRY), and the copyright with its holder.
/usr/bin/python3 - "$folder/zeli.exe" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
# The icon group: reserved 0, type 1, count, then 14-byte entries whose width byte comes first.
sizes = set()
for at in range(0, len(data) - 6, 2):
    reserved, kind, count = struct.unpack_from("<HHH", data, at)
    if reserved == 0 and kind == 1 and 1 <= count <= 8 and at + 6 + 14 * count <= len(data):
        entries = [struct.unpack_from("<BBBBHHIH", data, at + 6 + 14 * k) for k in range(count)]
        if all(e[5] == 32 and e[4] == 1 for e in entries):
            sizes = {e[0] or 256 for e in entries}
            break
sys.exit(0 if {16, 32, 48, 256} <= sizes else 1)
PY
check "zeli.exe: the icon at 16, 32, 48 and 256 pixels" $?
/usr/bin/python3 -c 'import sys; sys.exit("the zeli developers".encode("utf-16-le") not in open(sys.argv[1], "rb").read())' \
  "$folder/zeli.exe"
check "zeli.exe: LegalCopyright names the zeli developers" $?
grep -q 'asInvoker' "$folder/zeli.exe" && grep -q 'activeCodePage' "$folder/zeli.exe" && grep -q 'longPathAware' "$folder/zeli.exe"
check "zeli.exe: the manifest" $?

finish windows_package
