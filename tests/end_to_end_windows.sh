#!/usr/bin/env bash
# The Windows program end to end, run through EMULATOR (Wine) from Linux: the dialogue and the
# command line on the example data sets. Reports are Windows text files, CR LF at every line end,
# and otherwise the golden bytes; the console shows the dialogue's lines with CR LF. Needs ZELI
# (zeli.exe), ZELI_VERSION (the build's), EMULATOR, EXAMPLES and GOLDEN in the environment; the
# helpers (check, run, run_dialogue, banner, ...) are tests/lib.sh's, and run zeli.exe through EMULATOR.
source "$(dirname "$0")/lib.sh"
: "${ZELI:?}" "${ZELI_VERSION:?}" "${EMULATOR:?}" "${EXAMPLES:?}" "${GOLDEN:?}"
read -r -a emulator <<<"$EMULATOR"
enter_scratch
cp "$EXAMPLES/five.csv" "$EXAMPLES/bzr.csv" .
cp five.csv données.csv
need_golden banner.txt five_report.csv bzr_report.csv bzr_permutations.txt

# windows_text FILE EXPECTED: FILE ends every line with CR LF and is EXPECTED once they become LF.
windows_text() {
  [ -s "$1" ] && [ "$(grep -c $'\r$' "$1")" -eq "$(wc -l <"$1")" ] && cmp -s <(tr -d '\r' <"$1") "$2"
}
# windows_report FILE GOLDEN: the command line's report FILE ends every line with CR LF and, its
# last two columns (the nearest compound in descriptor space) aside, is GOLDEN with its ids as text.
windows_report() {
  [ -s "$1" ] && [ "$(grep -c $'\r$' "$1")" -eq "$(wc -l <"$1")" ] &&
    cmp -s <(tr -d '\r' <"$1" | without_space_columns) <(ids_as_text "$2")
}
# report_place_only FILE: FILE holds one line, the report's full Windows path, its backslashes single.
report_place_only() {
  [ "$(tr -d '\r' <"$1")" = "zeli: the report is \"$(winepath -w "$PWD/Output_ZELI.csv" 2>/dev/null)\"" ]
}

# The console up to the pause, as on Linux; the pause is the command interpreter's own.
{
  banner
  printf '\nEnter the Input FileName without extension(csv format): \n\n'
  printf 'Enter no. of compounds: \nEnter no. of descriptors: \n'
  printf ' Enter the activity threshold value (p[Activity] & should be greater than zero):\n\n'
  printf 'ZELventicity Index (ZELI):0.5833\n\n'
  printf 'Check the Output file (Output_ZELI)!!!!\n\n\n'
} >expected_five_console.txt

# ---- The dialogue: each data set, and a name outside ASCII typed at the prompt. ----
mkdir examples
cp five.csv examples/
for case in 'five:five\n5\n1\n6\n:five_report.csv' 'bzr:bzr\n163\n167\n7\n:bzr_report.csv' \
            'données:données 5 1 6\n:five_report.csv' 'examples\\five:examples\\five 5 1 6\n:five_report.csv'; do
  IFS=: read -r name answers golden <<<"$case"
  rm -f Output_ZELI.csv
  run_dialogue "$answers"
  check "$name: exit status" "$rc" "rc=$rc; $(head -c 300 err.txt)"
  windows_text Output_ZELI.csv "$GOLDEN/$golden"
  check "$name: the report, CR LF and the golden bytes" $? "$(tr -d '\r' <Output_ZELI.csv | diff - "$GOLDEN/$golden" | head -5)"
  report_place_only err.txt; check "$name: standard error holds the report's place alone" $? "$(head -c 300 err.txt)"
done
run_dialogue 'five\n5\n1\n6\n'
tr -d '\r' <out.txt | head -n "$(wc -l <expected_five_console.txt)" | cmp -s - expected_five_console.txt
check "five: the console's lines" $? "$(tr -d '\r' <out.txt | diff - expected_five_console.txt | head -5)"
[ "$(grep -c $'\r$' out.txt)" -eq "$(wc -l <out.txt)" ]
check "five: the console's lines end in CR LF" $?
grep -q 'Press any key to continue' out.txt; check "five: the pause" $?

# An earlier report is replaced, whatever its length (rename() would refuse the existing name).
run_dialogue 'bzr\n163\n167\n7\n'
run_dialogue 'five\n5\n1\n6\n'
[ "$rc" -eq 0 ] && windows_text Output_ZELI.csv "$GOLDEN/five_report.csv" && [ "$(ls | grep -c '^Output_ZELI')" -eq 1 ]
check "a second run replaces the report" $? "rc=$rc; $(cat err.txt)"

# A name that does not open: the dialogue's message and status as on Linux.
run_dialogue 'absente\n'
[ "$rc" -eq 0 ] && grep -q 'File does not exist!!!' out.txt &&
  grep -q 'zeli: can.t open "absente.csv": No such file or directory' err.txt
check "missing data set" $? "rc=$rc; $(cat err.txt)"

# ---- File names as Windows users give them, with answers from Notepad (a UTF-8 byte-order mark)
# and from PowerShell 5.1's > (UTF-16 with its mark). ----
cp five.csv "mes données.csv"
full_path=$(winepath -w "$PWD/mes données.csv" 2>/dev/null)
full_path=${full_path//\\/\\\\}  # as printf %b reads it back
bom=$'\xef\xbb\xbf'
for case in "quoted full path with spaces and accents|\"$full_path\"\n5\n1\n6\n|utf-8" \
            "quoted name without .csv|\"mes données\" 5 1 6\n|utf-8" \
            "the same with a UTF-8 byte-order mark|$bom\"$full_path\"\n5\n1\n6\n|utf-8" \
            "a name with accents, with a UTF-8 byte-order mark|${bom}données\n5\n1\n6\n|utf-8" \
            "answers in UTF-16|\"$full_path\"\n5\n1\n6\n|utf-16"; do
  IFS='|' read -r name answers encoding <<<"$case"
  rm -f Output_ZELI.csv
  printf '%b' "$answers" | iconv -f utf-8 -t "$encoding" | "${emulator[@]}" "$ZELI" >out.txt 2>err.txt
  rc=$?
  [ "$rc" -eq 0 ] && windows_text Output_ZELI.csv "$GOLDEN/five_report.csv" && report_place_only err.txt
  check "$name: the data set opens, the report is written" $? "rc=$rc; $(head -c 300 err.txt)"
done
# A full path with blanks, typed without quotes, opens whole; answers on the lines after it.
unquoted=$(winepath -w "$PWD/mes données" 2>/dev/null)
run_dialogue "${unquoted//\\/\\\\}\n5\n1\n6\n"
[ "$rc" -eq 0 ] && windows_text Output_ZELI.csv "$GOLDEN/five_report.csv"
check "an unquoted path with blanks at the prompt" $? "rc=$rc; $(cat err.txt)"
# Names Windows keeps for devices or can't hold are named as such; a missing one, the folder searched.
for case in "CON#for a device (CON)" "NUL#for a device (NUL)" "aux#for a device (AUX)" "a?b#holds '?'" \
            "a*b#holds '*'" "a<b#holds '<'" "a|b#holds '|'" \
            "absente#looked for it in \"$(winepath -w "$PWD" 2>/dev/null)\", the folder zeli runs in"; do
  name=${case%%#*} says=${case#*#}
  run_dialogue "$name\n"
  [ "$rc" -eq 0 ] && grep -q 'File does not exist!!!' out.txt && grep -qF -- "$says" err.txt
  check "the name $name at the prompt: $says" $? "rc=$rc; $(cat err.txt)"
done
# A name typed with its .csv still looks for five.csv.csv, and is told why it was not found.
run_dialogue 'five.csv\n'
[ "$rc" -eq 0 ] && grep -q 'File does not exist!!!' out.txt && grep -q '"five.csv" exists: .*type "five" without it' err.txt
check "five.csv at the prompt: the hint" $? "rc=$rc; $(cat err.txt)"

# ---- A network share, \\zeli-PID\share, as Wine maps one to a folder: dosdevices/unc. ----
mkdir partage
cp five.csv partage/
unc_link="${WINEPREFIX:-$HOME/.wine}/dosdevices/unc/zeli-$$"
mkdir -p "$unc_link"
ln -sfn "$PWD/partage" "$unc_link/share"
trap 'rm -rf "$work" "$unc_link"' EXIT
share="\\\\zeli-$$\\share"
here_long="\\\\?\\$(winepath -w "$PWD" 2>/dev/null)"
for case in "a share|$share|partage" "a \\?\ path|$here_long|." "a \\?\UNC path|\\\\?\\UNC\\zeli-$$\\share|partage"; do
  IFS='|' read -r name folder place <<<"$case"
  rm -f partage/r.csv r.csv
  run "$folder\\five.csv" -t 6 -o "$folder\\r.csv"
  [ "$rc" -eq 0 ] && [ -f "$place/r.csv" ] && [ "$(tr -d '\r' <out.txt | tail -1 | cut -d, -f1-6)" = "6,3,2,2,1,0.5833" ] &&
    tr -d '\r' <err.txt | grep -qxF "zeli: the report is \"$folder\\r.csv\""
  check "$name: read, the report written there, its path shown as given" $? "rc=$rc; $(cat err.txt)"
done

# ---- On a console (Wine's, in a tmux window): zeli.exe FILE, as dropping the file on it runs,
# asks for the threshold, shows the name as it is spelt, and waits for a key. ----
if command -v tmux >/dev/null; then
  # A tmux server of its own: one already running would start the window with its own
  # environment, without this test's Wine prefix.
  session="zeli-test-$$"
  tmux() { command tmux -L "$session" "$@"; }
  screen() { tmux capture-pane -p -t "$session" 2>/dev/null; }
  # wait_for TEXT: up to 60 s for TEXT to show on the screen.
  wait_for() { for _ in $(seq 120); do screen | grep -qF -- "$1" && return 0; sleep 0.5; done; return 1; }
  tmux new-session -d -s "$session" -x 150 -y 60 \
    "cd '$PWD' && ${WINEPREFIX:+export WINEPREFIX='$WINEPREFIX' &&} export WINEDEBUG=-all && $EMULATOR '$ZELI' données.csv; echo \"exit status \$?\";
     $EMULATOR '$ZELI' absente_données.csv -t 6; echo 'second run over';
     $EMULATOR '$ZELI'; echo 'stopped run over'; sleep 60"
  wait_for 'Enter the activity threshold value'
  check "console: zeli.exe FILE asks for the threshold" $? "$(screen)"
  screen | grep -qF "zeli: \"$(winepath -w "$PWD/données.csv" 2>/dev/null)\""
  check "console: données.csv shown as such" $? "$(screen)"
  tmux send-keys -t "$session" 6 Enter
  wait_for 'Press any key' && screen | grep -qF 'ZELventicity Index (ZELI):0.5833' &&
    screen | grep -qF "zeli: the report is \"$(winepath -w "$PWD/données ZELI 6.csv" 2>/dev/null)\""
  check "console: the index, the report's place and the pause" $? "$(screen)"
  tmux send-keys -t "$session" x
  wait_for 'exit status 0'
  check "console: a key ends the run" $? "$(screen)"
  # The C runtime's own conversion showed this name as "absente_donnÃ©es.csv".
  wait_for 'second run over' && screen | grep -qF "zeli: can't open \"absente_données.csv\""
  check "console: a message on standard error shows the name as it is spelt" $? "$(screen)"
  # Ctrl+C at a prompt ends the run (the console's code page is never changed, so nothing is
  # left to restore).
  wait_for 'Enter the Input FileName without extension' && tmux send-keys -t "$session" C-c &&
    wait_for 'stopped run over'
  check "console: Ctrl+C at a prompt ends the run" $? "$(screen)"
  tmux kill-server 2>/dev/null

  # Several files dropped at once, one on a network share and one as a \\?\ path: each is read,
  # asked for and reported in turn beside itself, and the window waits once. Then a usage error
  # in a window of zeli's own waits too, and a refusal speaks to whoever dropped the file.
  printf 'id,pIC50,pKi,d1\na,6,6.1,1\nb,7,7.2,2\nc,5,5.3,4\nd,8,8.1,3\n' >"two activities.csv"
  cp five.csv cinq.csv
  local_cinq="\\\\?\\$(winepath -w "$PWD/cinq.csv" 2>/dev/null)"
  session="zeli-test-drops-$$"
  tmux new-session -d -s "$session" -x 250 -y 80 \
    "cd '$PWD' && ${WINEPREFIX:+export WINEPREFIX='$WINEPREFIX' &&} export WINEDEBUG=-all &&
     $EMULATOR '$ZELI' '$share\\five.csv' '$local_cinq'; echo \"drops over \$?\";
     $EMULATOR '$ZELI' five.csv -t; echo \"usage error over \$?\";
     $EMULATOR '$ZELI' 'two activities.csv' 2>refusal.txt; echo \"refusal over \$?\"; sleep 60"
  wait_for 'Enter the activity threshold value' && tmux send-keys -t "$session" 6 Enter &&
    wait_for 'cinq.csv' && sleep 1 && tmux send-keys -t "$session" 6.5 Enter
  wait_for 'Press any key' && tmux send-keys -t "$session" x
  wait_for "drops over 0" && [ -f "partage/five ZELI 6.csv" ] && [ -f "cinq ZELI 6.5.csv" ] &&
    screen | grep -qF "zeli: the report is \"$share\\five ZELI 6.csv\"" &&
    screen | grep -qF "zeli: the report is \"${local_cinq%cinq.csv}cinq ZELI 6.5.csv\"" &&
    [ "$(screen | grep -c 'Read 5 compounds with 1 descriptor\.$')" -eq 2 ] && [ "$(screen | grep -c 'Press any key')" -eq 1 ]
  check "console: two files dropped, on a share and as \\?\, a report each beside it and one pause" $? "$(screen)"
  wait_for 'required TEXT missing' && wait_for 'Press any key' && tmux send-keys -t "$session" x &&
    wait_for 'usage error over 2'
  check "console: a usage error in zeli's own window waits for a key" $? "$(screen)"
  wait_for 'Press any key' && tmux send-keys -t "$session" x && wait_for 'refusal over 1'
  message=$(tr -d '\r' <refusal.txt | sed '/^Or run it/,$d')
  grep -q 'columns are named as activities' <<<"$message" && ! grep -q -- '--\|is not given' <<<"$message"
  check "console: a refusal for a dropped file names no option" $? "$(cat refusal.txt)"
  tr -d '\r' <refusal.txt | grep '^  .*zeli.exe' | sed 's/^  /@/; s/THRESHOLD/6.5/' | sed 's/$/\r/' >shown.bat
  [ "$(wc -l <shown.bat)" -eq 2 ] && "${emulator[@]}" cmd /c shown.bat >shown_out.txt 2>&1 &&
    grep -q '^6.5,' shown_out.txt
  check "console: the command lines it shows read the file" $? "$(cat refusal.txt shown_out.txt)"
  tmux kill-server 2>/dev/null
else
  check "console: tmux is installed" 1
fi

# ---- The command line. ----
run '/?'
[ "$rc" -eq 0 ] && grep -q -- '--threshold' out.txt
check "/?: the help" $? "rc=$rc; $(head -c 300 err.txt)"
# From a script, a file without a threshold stays a usage error (a console asks for it).
run five.csv
[ "$rc" -eq 2 ] && grep -q 'give one or more thresholds' err.txt
check "zeli.exe FILE from a script: a usage error" $? "rc=$rc; $(cat err.txt)"
run bzr.csv -t 6.5 -t 7
expected="Threshold,Actives,LessActives,TruePositives,TrueNegatives,ZELI,SpaceAgreement,Chance,ChanceSD,SpaceChance,SpaceChanceSD
6.5,133,30,103,0,0.3872,0.6474,0.4969,0.0509,0.4969,0.0490
7,121,42,89,7,0.4511,0.6917,0.4969,0.0511,0.4969,0.0492
"
[ "$rc" -eq 0 ] && windows_text out.txt <(printf '%s' "$expected")
check "bzr.csv -t 6.5 -t 7: the table" $? "rc=$rc; $(cat out.txt err.txt)"
for target in report.csv résultat.csv; do
  rm -f "$target"
  run bzr.csv -t 7 -o "$target"
  [ "$rc" -eq 0 ] && windows_report "$target" "$GOLDEN/bzr_report.csv" &&
    [ "$(tr -d '\r' <err.txt | tail -1)" = "zeli: the report is \"$(winepath -w "$PWD/$target" 2>/dev/null)\"" ]
  check "bzr.csv -t 7 -o $target: the report with ids as text" $? "rc=$rc; $(cat err.txt)"
done
run bzr.csv -t 7 -o -
[ "$rc" -eq 0 ] && windows_report out.txt "$GOLDEN/bzr_report.csv"
check "bzr.csv -t 7 -o -: the report on standard output" $? "rc=$rc"
# The permutation test draws the same numbers as on Linux: the figures the Linux build writes.
run bzr.csv -t 7 --permutations 999 --seed 5 --format json -q
[ "$rc" -eq 0 ] && [ "$(tr -d '\r' <out.txt | grep -o '"scale":.*"thresholds":\[[^]]*\]')" = "$(cat "$GOLDEN/bzr_permutations.txt")" ]
check "bzr.csv -t 7 --permutations 999 --seed 5: the same p-values and null points as Linux" $? "rc=$rc; $(head -c 300 err.txt)"
run données.csv -t 6
[ "$rc" -eq 0 ] && [ "$(tr -d '\r' <out.txt | tail -1)" = "6,3,2,2,1,0.5833,0.3333,0.3750,0.3190,0.3750,0.3190" ]
check "données.csv -t 6: a name outside ASCII on the command line" $? "rc=$rc; $(cat err.txt)"
run absente.csv -t 6
[ "$rc" -eq 1 ] && grep -q 'zeli: can.t open "absente.csv": No such file or directory' err.txt
check "command line: missing data set" $? "rc=$rc; $(cat err.txt)"
mkdir "sous dossier"
run '.\sous dossier\absente.csv' -t 6
[ "$rc" -eq 1 ] && grep -qF 'zeli: can'"'"'t open ".\sous dossier\absente.csv"' err.txt
check "a path with backslashes is shown as typed" $? "rc=$rc; $(cat err.txt)"
run five.csv -t 6 -o 'nulle part\report.csv'
[ "$rc" -eq 1 ] && grep -qF "zeli: can't create the report \"$(winepath -w "$PWD" 2>/dev/null)\\nulle part\\report.csv\"" err.txt &&
  ! grep -q 'earlier report' err.txt
check "a report that can't be written: its full path, and no earlier report that was never there" $? \
  "rc=$rc; $(cat err.txt)"

finish end_to_end_windows
