#!/usr/bin/env bash
# The command line, end to end: command lines × small data sets, checked for exit status, standard
# output, standard error and the report. Needs ZELI, ZELI_VERSION (the build's), EXAMPLES, GOLDEN
# and PYTHON (Debian's interpreter, for reading the JSON) in the environment; the helpers
# (check, run, ...) are tests/lib.sh's.
source "$(dirname "$0")/lib.sh"
: "${ZELI:?}" "${ZELI_VERSION:?}" "${EXAMPLES:?}" "${GOLDEN:?}" "${PYTHON:?}"
enter_scratch
cp "$EXAMPLES/five.csv" "$EXAMPLES/bzr.csv" .
header='Threshold,Actives,LessActives,TruePositives,TrueNegatives,ZELI,SpaceAgreement,Chance,ChanceSD,SpaceChance,SpaceChanceSD'
# five.csv at 6, worked by hand: axis pairs 101-102, 102-101, 103-105, 104-105, 105-103 agree
# 2 of 3 in H and 1 of 2 in L (0.5833); the nearest in descriptor space (0, 7, 5, 1, 3; the
# earlier of two as near) 101-104, 102-103, 103-102, 104-101, 105-103 agree 2 of 3 and 0 of 2
# (0.3333). By chance, with 3 of 5 in H: an H compound's pair is H with probability 2/4, an L
# compound's L with 1/4, so the mean is (2/4 + 1/4) / 2 = 0.375 for both pairings; the sd is the
# exact one over the 10 labellings (checked below from the pairs).
five_row='6,3,2,2,1,0.5833,0.3333,0.3750,0.3190,0.3750,0.3190'

# ---- Small data sets. ----
printf 'CompNo,pIC50,D1\n101,7.2,0\n102,6.8,7\n103,6.1,5\n104,5.4,1\n105,4.9,3\n' >five_lf.csv
# A pandas export: an unnamed index column in front, text ids, the activity last.
printf ',id,d1,pIC50\n0,CHEMBL25,0,7.2\n1,CHEMBL31,7,6.8\n2,"CHEMBL,9",5,6.1\n3,CHEMBL4,1,5.4\n4,CHEMBL5,3,4.9\n' >pandas.csv
printf 'id\tpIC50\tD1\n101\t7.2\t0\n102\t6.8\t7\n103\t6.1\t5\n104\t5.4\t1\n105\t4.9\t3\n' >tabs.csv
printf 'id;pIC50;D1\n101;7,2;0\n102;6,8;7\n103;6,1;5\n104;5,4;1\n105;4,9;3\n' >decimal_comma.csv
printf 'id,pIC50,D1,Ipc\n101,7.2,0,NA\n102,6.8,7,\n103,6.1,5,nan\n104,5.4,1,2\n105,4.9,3,1\n' >missing_column.csv
printf 'id,pIC50,D1,D2\n101,7.2,0,1\n102,6.8,7,1\n103,6.1,5,NA\n104,5.4,1,1\n105,4.9,3,1\n106,5,8,\n' >missing_rows.csv
printf '1,7.2,0\n102,6.8,7\n103,6.1,5\n104,5.4,1\n105,4.9,3\n' >no_header.csv
printf 'CompNo,pIC50,D1\n101,7.2,0\n101,6.8,7\n103,6.1,5\n104,5.4,1\n105,4.9,3\n' >duplicate_ids.csv
{ printf 'id,pIC50,Ipc\n'; for i in $(seq 1 30); do printf '%d,%d.5,\n' "$i" $((i % 5 + 4)); done; } >empty_column.csv

# ---- The summary table, and the report of one threshold. ----
run five.csv -t 6
[ "$rc" -eq 0 ] && [ "$(cat out.txt)" = "$header"$'\n'"$five_row" ] &&
  [ "$(cat err.txt)" = 'zeli: read 5 compounds with 1 descriptor; id: column 1 "CompNo" (named as an id), activity: column 2 "pIC50" (by its name)
zeli: delimiter "," (found in line 1)
zeli: threshold 6: ZELI 0.5833 (chance 0.375 ± 0.319); SpaceAgreement 0.3333 (chance 0.375 ± 0.319)' ]
check "five.csv -t 6: summary, the columns read and the index in words on standard error" $? "rc=$rc; $(cat out.txt err.txt)"
for file in five.csv five_lf.csv tabs.csv decimal_comma.csv; do
  options=()
  case $file in
    tabs.csv) options=(--delimiter tab) ;;
    decimal_comma.csv) options=(--decimal-comma) ;;
  esac
  rm -f report.csv
  run "$file" -t 6 -o report.csv "${options[@]}"
  [ "$rc" -eq 0 ] && cmp -s <(without_space_columns report.csv) <(ids_as_text "$GOLDEN/five_report.csv") &&
    [ "$(cut -d, -f8,9 report.csv | sed -n 2,6p | tr '\n' ' ')" = "104,1.0000 103,2.0000 102,2.0000 101,1.0000 103,2.0000 " ]
  check "$file ${options[*]}: report with ids as text, and each compound's nearest in descriptor space" $? \
    "rc=$rc; $(head -c 300 err.txt)"
done
run bzr.csv -t 7 -o -
[ "$rc" -eq 0 ] && cmp -s <(without_space_columns out.txt) <(ids_as_text "$GOLDEN/bzr_report.csv")
check "bzr.csv -t 7 -o -: the report on standard output" $? "rc=$rc"
run pandas.csv -t 6 --id id --activity pIC50 --exclude 1 -o report.csv
[ "$rc" -eq 0 ] && [ "$(sed -n 2p report.csv)" = "CHEMBL25,16.0000,4.0000,0.6250,7.2000,H,CHEMBL31,CHEMBL4,1.0000" ] &&
  [ "$(sed -n 4p report.csv)" = '"CHEMBL,9",13.0000,3.2500,0.2500,6.1000,H,CHEMBL5,CHEMBL31,2.0000' ] &&
  [ "$(sed -n 6p report.csv)" = 'CHEMBL5,11.0000,2.7500,0.0000,4.9000,L,"CHEMBL,9","CHEMBL,9",2.0000' ]
check "pandas export: columns by name and number, text ids quoted where needed" $? "rc=$rc; $(cat err.txt; head -4 report.csv)"
cp report.csv named_report.csv
run pandas.csv -t 6 -o report.csv
[ "$rc" -eq 0 ] && cmp -s report.csv named_report.csv &&
  grep -q '^zeli: read 5 compounds with 1 descriptor; id: column 2 "id" (named as an id), activity: column 4 "pIC50" (by its name)$' err.txt &&
  grep -q '^zeli: left out: column 1 (a row index);' err.txt
check "pandas export without options: the row index left out, the text ids and the named activity found" $? "rc=$rc; $(cat err.txt)"

# ---- Columns: a number is a position, a name a name; what is inferred can be overridden. ----
printf '1,2,3\nA,7.2,0\nB,6.8,7\nC,6.1,5\nD,5.4,1\nE,4.9,3\n' >numbered.csv
run numbered.csv -t 6 --id 1 --activity 2 -o report.csv -q
[ "$rc" -eq 0 ] && [ "$(sed -n 2p report.csv)" = "A,16.0000,4.0000,0.6250,7.2000,H,B,D,1.0000" ]
check "header names that are numbers: a number is a position" $? "rc=$rc; $(cat err.txt)"
run numbered.csv -t 6 --id name:1 --activity name:2 -o report2.csv -q
[ "$rc" -eq 0 ] && cmp -s report.csv report2.csv
check "header names that are numbers: name:N chooses by name" $? "rc=$rc; $(cat err.txt)"
run no_header.csv -t 6
[ "$rc" -eq 1 ] && grep -q -- '--no-header reads line 1 as a record' err.txt && [ ! -s out.txt ]
check "a line 1 of numbers alone is refused, naming --no-header" $? "rc=$rc; $(cat err.txt)"
run no_header.csv -t 6 --no-header
[ "$rc" -eq 0 ] && [ "$(tail -1 out.txt)" = "$five_row" ]
check "--no-header reads line 1 as a compound" $? "rc=$rc; $(cat out.txt err.txt)"
run decimal_comma.csv -t 6
[ "$rc" -eq 0 ] && [ "$(tail -1 out.txt)" = "$five_row" ] && grep -q "decimal commas (found)" err.txt
check "';' and decimal commas found without options" $? "rc=$rc; $(cat out.txt err.txt)"
printf 'id,pIC50,pKi,D1\n1,7.2,7,0\n2,6.8,7,7\n3,6.1,7,5\n' >two_activities.csv
run two_activities.csv -t 6
[ "$rc" -eq 2 ] && grep -q -- '--activity is not given, and 2 columns are named as activities' err.txt &&
  grep -q -- '--activity pIC50 chooses column 2' err.txt
check "two columns named as activities: refused, both offered" $? "rc=$rc; $(cat err.txt)"
run two_activities.csv -t 6 --activity pIC50
[ "$rc" -eq 0 ] && grep -q 'left out: column 3 "pKi" (another activity)' err.txt &&
  grep -q 'read 3 compounds with 1 descriptor' err.txt
check "the activity chosen: the other activity is left out, and said so" $? "rc=$rc; $(cat err.txt)"
# --format json: the refusal on standard output, each remedy as the arguments that apply it.
run two_activities.csv -t 6 --format json
[ "$rc" -eq 2 ] && "$PYTHON" - out.txt <<'PY'
import json, sys
refusal = json.load(open(sys.argv[1]))["refusal"]
assert refusal["setting"] == "--activity", refusal
assert [r["arguments"] for r in refusal["remedies"]] == [["--activity", "pIC50"], ["--activity", "pKi"]], refusal
PY
check "--format json: a refusal with its remedies as arguments" $? "rc=$rc; $(cat out.txt err.txt)"
# No id column: the compounds are numbered, and the report says so.
printf 'pIC50,D1\n7.2,0\n6.8,7\n6.1,5\n5.4,1\n4.9,3\n' >no_ids.csv
run no_ids.csv -t 6 -o -
[ "$rc" -eq 0 ] && grep -q 'id: no column (none: compounds numbered 1 to n in file order)' err.txt &&
  [ "$(cut -d, -f1 out.txt | tail -n +2 | head -5 | tr '\n' ' ')" = "1 2 3 4 5 " ]
check "no id column: compounds numbered 1 to n" $? "rc=$rc; $(cat out.txt err.txt)"
# Compound numbers under a descriptor's name: refused, and each remedy offered works.
{ printf 'id,pIC50,D1,Seq\n'; for i in $(seq 1 12); do printf 'c%d,%d.%d,%d,%d\n' "$i" $((4 + i % 5)) "$i" $((i * 7 % 5)) $((100 + i)); done; } >sequence.csv
run sequence.csv -t 6
[ "$rc" -eq 2 ] && grep -q 'column 4 ("Seq"): its values are whole numbers that rise' err.txt &&
  grep -q -- '--exclude Seq leaves it out; --descriptor Seq keeps it as a descriptor' err.txt
check "compound numbers among the descriptors: refused with --exclude and --descriptor" $? "rc=$rc; $(cat err.txt)"
run sequence.csv -t 6 --exclude Seq
excluded=$(tail -n 1 out.txt)
[ "$rc" -eq 0 ] && grep -q 'read 12 compounds with 1 descriptor' err.txt
check "--exclude Seq: read without it" $? "rc=$rc; $(cat err.txt)"
run sequence.csv -t 6 --descriptor Seq
[ "$rc" -eq 0 ] && grep -q 'read 12 compounds with 2 descriptors' err.txt && [ "$(tail -n 1 out.txt)" != "$excluded" ]
check "--descriptor Seq: kept as a descriptor" $? "rc=$rc; $(cat err.txt)"
# No descriptor left is an error, not an index of 0.5.
printf 'id,pIC50,IC50\na,7,100\nb,6,1000\nc,5,1e4\n' >no_descriptors.csv
run no_descriptors.csv -t 6
[ "$rc" -eq 1 ] && grep -q 'no column is left as a descriptor' err.txt && grep -q 'column 3 ("IC50"): measurement' err.txt &&
  [ ! -s out.txt ]
check "no descriptor left: an error naming why each column was left out" $? "rc=$rc; $(cat out.txt err.txt)"
cp five.csv precious.csv
for output in precious.csv ./precious.csv "$PWD/precious.csv"; do
  run precious.csv -t 6 -o "$output"
  [ "$rc" -eq 2 ] && grep -q 'names the data set itself' err.txt && cmp -s precious.csv five.csv
  check "-o $output onto the data set: refused, the data set kept" $? "rc=$rc; $(cat err.txt)"
done
run five -t 6
[ "$rc" -eq 1 ] && grep -q 'did you mean "five.csv"' err.txt
check "a name without its .csv: the file meant is named" $? "rc=$rc; $(cat err.txt)"
run five.csv -t '6  '
[ "$rc" -eq 0 ] && [ "$(tail -1 out.txt)" = "$five_row" ]
check "a threshold with trailing blanks is taken" $? "rc=$rc; $(cat err.txt)"

# ---- Several thresholds and the sweep: each row as a run of its own threshold. ----
run five.csv -t 7 -t 5.4 -t 6
[ "$rc" -eq 0 ] && [ "$(cut -d, -f1 out.txt | tr '\n' ' ')" = "Threshold 5.4 6 7 " ]
check "several thresholds: one row each, ascending" $? "$(cat out.txt)"
run bzr.csv --sweep
cp out.txt sweep.txt
[ "$rc" -eq 0 ] && [ "$(head -1 sweep.txt)" = "$header" ] &&
  [ "$(($(wc -l <sweep.txt) - 1))" -eq "$(tail -n +2 bzr.csv | cut -d, -f2 | sort -u -g | wc -l)" ]
check "bzr.csv --sweep: a row per distinct activity" $? "rc=$rc; $(wc -l <sweep.txt) lines"
mismatch=""
while IFS=, read -r threshold rest; do
  run bzr.csv -t "$threshold" -q
  [ "$(tail -1 out.txt)" = "$threshold,$rest" ] || mismatch+="$threshold "
done < <(tail -n +2 sweep.txt)
[ -z "$mismatch" ]; check "bzr.csv --sweep: every row equals the run of its threshold" $? "$mismatch"

# ---- JSON. ----
run bzr.csv -t 7 --format json
cp out.txt bzr.json
run bzr.csv -t 7 -o report.csv -q
"$PYTHON" - bzr.json report.csv <<'EOF'
import json, struct, sys
document = json.load(open(sys.argv[1]))
report = [line.split(",") for line in open(sys.argv[2]).read().split("\n")[1:164]]
single = lambda x: struct.unpack("f", struct.pack("f", x))[0]
assert list(document) == ["file", "compounds", "descriptors", "id_column", "activity_column", "layout",
                          "descriptor_columns", "dropped", "scale", "permutations", "seed", "thresholds",
                          "rows"], list(document)
assert (document["scale"], document["permutations"], document["seed"]) == ("none", 0, None), document["scale"]
layout = document["layout"]
assert (layout["id"], layout["activity"]) == ({"position": 1, "name": "CompNo", "role": "id", "reason": "id name"},
                                              {"position": 2, "name": "pActivity", "role": "activity",
                                               "reason": "activity name"}), layout
assert (layout["columns"], layout["descriptors"], layout["confirmed"]) == (169, 167, []), layout
assert (layout["left_out"], layout["delimiter"], layout["delimiter_detected"]) == ([], ",", True), layout
assert (document["compounds"], document["descriptors"], document["id_column"]) == (163, 167, "CompNo")
assert len(document["descriptor_columns"]) == 167 and document["dropped"] == {"columns": [], "rows": []}
[row] = document["thresholds"]
assert (row["threshold"], row["actives"] + row["less_actives"]) == (7, 163), row
# Without permutations, no test figures: the chance level alone.
assert list(row) == ["threshold", "actives", "less_actives", "true_positives", "true_negatives", "index",
                     "space_agreement", "space_true_positives", "space_true_negatives", "chance_mean", "chance_sd",
                     "space_chance_mean", "space_chance_sd"], list(row)
assert len(document["rows"]) == 163
for compound, line in zip(document["rows"], report):
    # The shortest text of each single-precision value reads back to it exactly: the report's
    # four decimals of that value are the ones the report shows.
    shown = ["%.4f" % single(compound[key]) for key in ("distance_sum", "mean_distance", "norm_mean_distance", "activity")]
    assert [compound["id"]] + shown + [compound["class"], compound["neighbour"], compound["nearest_in_descriptor_space"],
                                       "%.4f" % single(compound["descriptor_space_distance"])] == line, (compound, line)
EOF
check "bzr.csv --format json: keys, counts and every compound as in the report" $?
run five.csv -t 100 --format json -q
"$PYTHON" -c 'import json,sys; d=json.load(open("out.txt")); t=d["thresholds"][0]; assert t["index"] is None and t["actives"] == 0, t' 2>err_py.txt
check "an empty class gives index null in JSON" $? "$(cat out.txt err_py.txt)"

# ---- What the number means: the space index, the chance level, permutations, scaling. ----
# The chance level against every labelling with five.csv's class sizes, from the pairs the JSON
# rows give: the exact mean and population sd of the index over the 10 ways to choose H.
run five.csv -t 6 --format json -q
"$PYTHON" - out.txt <<'EOF'
import itertools, json, statistics, sys
document = json.load(open(sys.argv[1]))
[row], compounds = document["thresholds"], document["rows"]
ids = [compound["id"] for compound in compounds]
def index(pairs, active):
    h = [i for i in range(5) if i in active]
    l = [i for i in range(5) if i not in active]
    return (sum(pairs[i] in active for i in h) / len(h) + sum(pairs[i] not in active for i in l) / len(l)) / 2
for pair_key, prefix in (("neighbour", ""), ("nearest_in_descriptor_space", "space_")):
    pairs = [ids.index(compound[pair_key]) for compound in compounds]
    indices = [index(pairs, set(active)) for active in itertools.combinations(range(5), 3)]
    mean, sd = row[prefix + "chance_mean"], row[prefix + "chance_sd"]
    assert abs(mean - 0.375) < 1e-12 and abs(mean - statistics.fmean(indices)) < 1e-12, (prefix, mean)
    assert abs(sd - statistics.pstdev(indices)) < 1e-12, (prefix, sd, statistics.pstdev(indices))
assert (row["space_true_positives"], row["space_true_negatives"], row["space_agreement"]) == (2, 0, 0.33333334), row
EOF
check "five.csv -t 6: both chance levels are the exact mean and sd over every labelling" $? "$(cat out.txt)"

# A permutation test is the same bits whatever the threads, and run after run; another seed
# draws other permutations.
run bzr.csv -t 7 --permutations 999 --seed 5 --format json -q --threads 1
cp out.txt permuted.json
"$PYTHON" - permuted.json <<'EOF'
import json, sys
document = json.load(open(sys.argv[1]))
assert (document["permutations"], document["seed"], document["scale"]) == (999, 5, "none"), document["seed"]
[row] = document["thresholds"]
for prefix in ("", "space_"):
    p, low, high = row[prefix + "p_value"], row[prefix + "null_low"], row[prefix + "null_high"]
    # p = (1 + permutations at least as high) / 1000; the null's points around its mean.
    assert abs(p * 1000 - round(p * 1000)) < 1e-9 and 0.001 <= p <= 1, (prefix, p)
    assert low < row[prefix + "chance_mean"] < high, (prefix, low, high)
assert row["space_p_value"] < 0.01 < row["p_value"], row
EOF
check "bzr.csv -t 7 --permutations 999: p-values and null points in JSON" $? "$(cat out.txt)"
[ "$(grep -o '"scale":.*"thresholds":\[[^]]*\]' permuted.json)" = "$(cat "$GOLDEN/bzr_permutations.txt")" ]
check "bzr.csv -t 7 --permutations 999 --seed 5: the figures the Windows test holds zeli.exe to" $? "$(cat permuted.json)"
run bzr.csv -t 7 --permutations 999 --seed 5 -q --threads 1
cp out.txt permuted.txt
[ "$(head -1 permuted.txt)" = "$header,P,NullLow,NullHigh,SpaceP,SpaceNullLow,SpaceNullHigh" ]
check "--permutations: the table gains P, NullLow, NullHigh and the same for the space index" $? "$(cat permuted.txt)"
same_permutations=""
for threads in 2 7 1; do
  run bzr.csv -t 7 --permutations 999 --seed 5 --format json -q --threads "$threads"
  cmp -s out.txt permuted.json || same_permutations+="json with $threads threads; "
  run bzr.csv -t 7 --permutations 999 --seed 5 -q --threads "$threads"
  cmp -s out.txt permuted.txt || same_permutations+="table with $threads threads; "
done
[ -z "$same_permutations" ]; check "--permutations: the same bytes with 1, 2 and 7 threads and run after run" $? "$same_permutations"
run bzr.csv -t 7 --permutations 999 --seed 6 -q
[ "$rc" -eq 0 ] && [ "$(cut -d, -f1-11 out.txt)" = "$(cut -d, -f1-11 permuted.txt)" ] &&
  [ "$(cut -d, -f12- out.txt)" != "$(cut -d, -f12- permuted.txt)" ]
check "--seed 6: the same index and chance level, other permutations" $? "$(cat out.txt permuted.txt)"
run bzr.csv -t 7 --permutations 999 --seed 20261218 -q
cp out.txt default_seed.txt
run bzr.csv -t 7 --permutations 999 -q
cmp -s out.txt default_seed.txt; check "--seed: 20261218 unless given" $? "$(cat out.txt default_seed.txt)"
# Several thresholds: each is tested and said; an empty class has no test.
run five.csv -t 6 -t 100 --permutations 9
[ "$rc" -eq 0 ] && [ "$(tail -1 out.txt)" = "100,0,5,0,5,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan" ] &&
  [ "$(sed -n 2p out.txt | cut -d, -f1-11)" = "$five_row" ] &&
  grep -q '^zeli: threshold 6: ZELI 0.5833 (chance 0.375 ± 0.319; p = [0-9.]*, 9 permutations); SpaceAgreement 0.3333 (chance 0.375 ± 0.319; p = [0-9.]*)$' err.txt &&
  grep -q '^zeli: threshold 100: ZELI undefined' err.txt
check "several thresholds with permutations: each tested and said; an empty class has none" $? "rc=$rc; $(cat out.txt err.txt)"
run five.csv -t 6 -t 7
[ "$rc" -eq 0 ] && ! grep -q 'threshold 6:' err.txt
check "several thresholds without permutations: no words per threshold" $? "$(cat err.txt)"
run bzr.csv --sweep --permutations 0 -q
cmp -s out.txt sweep.txt; check "--sweep --permutations 0: the sweep as without it" $?
run bzr.csv --sweep --permutations 99
[ "$rc" -eq 2 ] && grep -q -- '--permutations is for thresholds chosen with -t T: a sweep gives each threshold.s exact chance level' err.txt
check "--sweep --permutations 99: refused, the sweep has the exact chance level" $? "rc=$rc; $(cat err.txt)"

# --scale none is the run as ever; standard and range are the documented formula, bit for bit: the
# table scaled by tests/scaled_table.py and read as it is gives the report of --scale.
run bzr.csv -t 7 -o plain.csv -q
run bzr.csv -t 7 -o none.csv -q --scale none
[ "$rc" -eq 0 ] && cmp -s none.csv plain.csv && cmp -s <(without_space_columns none.csv) <(ids_as_text "$GOLDEN/bzr_report.csv")
check "--scale none: the report as without it, its dialogue columns the golden ones" $? "rc=$rc; $(cat err.txt)"
# Descriptor Flat is constant: scaling leaves it out, and says so.
printf 'id,pIC50,D1,Flat,D2,D3\n' >flat.csv
for i in $(seq 1 23); do
  printf 'c%d,%d.%d,%d.%d,4.25,%d,0.0%d\n' "$i" $((4 + i % 5)) $((i % 10)) $((i * 37 % 101)) $((i % 7)) \
    $((i * i * 7 % 97)) $((i % 9 + 1)) >>flat.csv
done
for scaling in standard range; do
  for data in bzr flat; do
    "$PYTHON" "$tests_dir/scaled_table.py" "$scaling" "$data.csv" "${data}_$scaling.csv" &&
      run "${data}_$scaling.csv" -t 7 -o scaled_by_hand.csv -q &&
      run "$data.csv" -t 7 -o scaled.csv --scale "$scaling"
    [ "$rc" -eq 0 ] && [ -s scaled.csv ] && cmp -s scaled.csv scaled_by_hand.csv &&
      grep -q "^zeli: descriptors scaled ($scaling): each minus its" err.txt
    check "--scale $scaling on $data.csv: the report of the table scaled by the formula, byte for byte" $? \
      "rc=$rc; $(cat err.txt; diff scaled.csv scaled_by_hand.csv | head -5)"
  done
  grep -q '^zeli: warning: .*scaling leaves out 1 constant descriptor.*Flat' err.txt
  check "--scale $scaling: the constant descriptor left out, and said" $? "$(cat err.txt)"
done
run bzr.csv -t 7 --format json --scale range -q
"$PYTHON" -c 'import json; assert json.load(open("out.txt"))["scale"] == "range"'
check "--scale range: said in JSON" $? "$(head -c 300 out.txt)"

# ---- Missing values. ----
run missing_column.csv -t 6
[ "$rc" -eq 1 ] && grep -q 'line 2, field 4 (Ipc): found "NA"' err.txt && grep -q 'line 4, field 4' err.txt
check "missing values are errors by default, every one listed" $? "rc=$rc; $(cat err.txt)"
run missing_column.csv -t 6 --missing drop-columns -o report.csv
[ "$rc" -eq 0 ] && grep -q '1 descriptor column with missing values dropped: "Ipc"' err.txt &&
  cmp -s <(without_space_columns report.csv) <(ids_as_text "$GOLDEN/five_report.csv")
check "--missing drop-columns: the column named, the rest computed" $? "rc=$rc; $(cat err.txt)"
run missing_rows.csv -t 6 --missing drop-rows
[ "$rc" -eq 0 ] && grep -q '2 records with missing values dropped: line 4 ("103"), line 7 ("106")' err.txt &&
  [ "$(tail -1 out.txt | cut -d, -f1-6)" = "6,2,2,1,0,0.2500" ]
check "--missing drop-rows: the records named by line and id" $? "rc=$rc; $(cat out.txt err.txt)"
run empty_column.csv -t 6
[ "$rc" -eq 1 ] && [ "$(grep -c '^zeli: error' err.txt)" -eq 20 ] && grep -q 'column Ipc: empty in all 30 records' err.txt
check "many errors: the first 20 listed, then a summary by column" $? "rc=$rc; $(tail -4 err.txt)"

# ---- Lines around the records: each refusal's option, taken as it is printed, reads the file. ----
printf 'id,pIC50,MW,logP\n,log units,g/mol,\n101,7.2,300,0\n102,6.8,310,7\n103,6.1,320,5\n104,5.4,330,1\n' >units.csv
run units.csv -t 6
[ "$rc" -eq 1 ] && grep -q 'line 2: found text in every field ("log units", "g/mol"), and numbers in those columns on line 3' err.txt &&
  grep -q -- '--units-row skips it' err.txt
check "a units row under the header: refused, naming --units-row" $? "rc=$rc; $(cat err.txt)"
run units.csv -t 6 --units-row
[ "$rc" -eq 0 ] && grep -q 'read 4 compounds with 2 descriptors' err.txt &&
  grep -q "^zeli: warning: line 2, under the header, was skipped as the header's second row" err.txt
check "--units-row skips line 2 and says so" $? "rc=$rc; $(cat err.txt)"
run five.csv -t 6 --units-row
[ "$rc" -eq 2 ] && grep -q -- '--units-row is given, but line 2, under the header, holds a number' err.txt
check "--units-row over a record: refused, no compound lost" $? "rc=$rc; $(cat err.txt)"
# Ids a spreadsheet would run as formulas: marked as text with a leading ' in the report, numbers
# as they are; --raw-ids writes the file's bytes. The table and the JSON keep the ids.
printf 'id,pIC50,D1\n=HYPERLINK("http://x"),7.2,0\n+cmd|'"'"' /C calc'"'"'!A0,6.8,7\n@SUM(1),6.1,5\n-1,5.4,1\n+2.5,4.9,3\n' >formulas.csv
run formulas.csv -t 6 -o report.csv
[ "$rc" -eq 0 ] && [ "$(cut -d, -f1 report.csv | sed -n 2,6p | tr '\n' ' ')" = "\"'=HYPERLINK(\"\"http://x\"\")\" '+cmd|' /C calc'!A0 '@SUM(1) -1 +2.5 " ] &&
  [ "$(sed -n 4p report.csv)" = "'@SUM(1),13.0000,3.2500,0.2500,6.1000,H,+2.5,'+cmd|' /C calc'!A0,2.0000" ]
check "formula ids: marked as text in the report, numbers kept" $? "rc=$rc; $(cat err.txt report.csv)"
run formulas.csv -t 6 -o report.csv --raw-ids
[ "$rc" -eq 0 ] && [ "$(cut -d, -f1 report.csv | sed -n 2,6p | tr '\n' ' ')" = "\"=HYPERLINK(\"\"http://x\"\")\" +cmd|' /C calc'!A0 @SUM(1) -1 +2.5 " ]
check "formula ids: --raw-ids writes them as the file does" $? "rc=$rc; $(cat err.txt report.csv)"
run formulas.csv -t 6 --format json
[ "$rc" -eq 0 ] && grep -q '"@SUM(1)"' out.txt && ! grep -q "\"'@SUM" out.txt
check "formula ids: the JSON keeps them as they are" $? "rc=$rc; $(head -c 600 out.txt)"

# Descriptors near 3.4e38 overflow the distances: an error naming the largest, never an index.
printf 'id,pIC50,D1,MolWt,D3\na,7.2,3.4e38,1,0\nb,6.8,-3.4e38,2,0\nc,6.1,1e30,3,0\nd,5.4,1,-4e37,0\n' >huge.csv
rm -f report.csv
run huge.csv -t 6 -o report.csv
[ "$rc" -eq 1 ] && [ ! -s out.txt ] && [ ! -e report.csv ] &&
  grep -q '^zeli: "huge.csv": the distances between compounds go beyond single precision' err.txt &&
  grep -q 'column 3 "D1" (values up to 3.4e+38), column 4 "MolWt" (values up to 4e+37), column 5 "D3" (values up to 0). Rescale them' err.txt
check "distances beyond single precision: an error naming the descriptors to rescale" $? "rc=$rc; $(cat out.txt err.txt)"
printf 'id,pIC50,D1,MolWt,D3\na,7.2,9e18,1,0\nb,6.8,-4e18,2,0\nc,6.1,1e10,3,0\nd,5.4,1,-4e17,0\n' >large.csv
run large.csv -t 6
[ "$rc" -eq 0 ] && ! grep -q 'single precision' err.txt
check "large descriptors whose distances stay finite: computed" $? "rc=$rc; $(cat err.txt)"

# Line 1 with as many ',' as ';': the record under it settles it, else the run is refused with
# both delimiters, each of which reads the file.
printf 'id,a;b,c;d\n1,7;3,4;5\n2,6;3,4;6\n' >tied.csv
run tied.csv -t 6
[ "$rc" -eq 2 ] && grep -q "line 1 holds as many ',' as ';' (2 of each)" err.txt &&
  grep -q -- "--delimiter , splits" err.txt && grep -q -- "--delimiter ';' splits" err.txt
check "a ',' and ';' tie in line 1: refused with both delimiters" $? "rc=$rc; $(cat err.txt)"
run tied.csv -t 6 --delimiter ';' --id 1 --activity 2
[ "$rc" -eq 0 ]; check "a ',' and ';' tie: --delimiter ';' reads it" $? "rc=$rc; $(cat err.txt)"
printf 'id;pIC50;D1,x,y\n1;7;2\n2;6;4\n3;5;1\n' >settled_semicolon.csv
run settled_semicolon.csv -t 6
[ "$rc" -eq 0 ] && [ "$(cut -d, -f1-6 out.txt | tail -1)" = "6,2,1,0,0,0.0000" ] && grep -q 'delimiter ";"' err.txt
check "a ',' and ';' tie settled by the records: ';'" $? "rc=$rc; $(cat out.txt err.txt)"

printf 'id,pIC50,D1,D2,D3\n101,7.2,0,1,4\n102,6.8,Error,1,2\n103,6.1,5,-999,5\n104,5.4,1,1,1\n105,4.9,3,2,3\n' >marked.csv
run marked.csv -t 6
way=$(grep -o -- '--na Error --missing drop-columns' err.txt)
[ "$rc" -eq 1 ] && [ -n "$way" ]
check "a program's error text: --na offered with the policy that clears it" $? "rc=$rc; $(cat err.txt)"
read -r -a words <<<"$way"
run marked.csv -t 6 "${words[@]}" --na=-999
[ "$rc" -eq 0 ] && grep -q '2 descriptor columns with missing values dropped: "D1", "D2"' err.txt
check "--na, taken as offered and with a number as a mark, reads the file" $? "rc=$rc; $(cat err.txt)"
printf 'id,pIC50,D1\n101,7.2,0\n102,#N/A,7\n103,6.1,Infinity\n104,5.4,1\n105,4.9,3\n106,,2\n' >no_activity.csv
run no_activity.csv -t 6 --missing drop-rows
[ "$rc" -eq 0 ] && grep -q '3 records with missing values dropped: line 3 ("102"), line 4 ("103"), line 7 ("106")' err.txt
check "--missing drop-rows drops compounds without an activity, and says how many" $? "rc=$rc; $(cat err.txt)"

printf 'id,pIC50,D1\n101,7.2,0\n102,6.8,7\n103,6.1,5\n\nMean,6.7,4\nSD,0.6,3.6\n' >summary.csv
run summary.csv -t 6
[ "$rc" -eq 1 ] && grep -q 'line 6, field 1 (id): found records after the blank line at line 5 that look like a summary ("Mean", "SD"), expected compounds' err.txt &&
  grep -q 'delete lines 6-7' err.txt
check "a summary under a blank line: refused with its lines" $? "rc=$rc; $(cat err.txt)"

printf '# exported from a notebook\n# pIC50 from ChEMBL\nid,pIC50,D1\n101,7.2,0\n102,6.8,x\n' >comments.csv
run comments.csv -t 6
[ "$rc" -eq 1 ] && grep -q 'skipped 2 comment lines above the header (lines 1-2)' err.txt && grep -q 'line 5, field 3 (D1)' err.txt
check "comment lines above the header: skipped, said, and lines counted as the file's" $? "rc=$rc; $(cat err.txt)"

printf 'id\tpIC50\tD1\n101\t7,2\t0\n102\t6,8\t7\n103\t6,1\t5\n104\t5,4\t1\n105\t4,9\t3\n' >tab_commas.csv
run tab_commas.csv -t 6 --decimal-comma -o report.csv
[ "$rc" -eq 0 ] && cmp -s <(without_space_columns report.csv) <(ids_as_text "$GOLDEN/five_report.csv") &&
  grep -q 'delimiter tab (found in line 1), decimal commas' err.txt
check "--decimal-comma on a tab file: the tab found" $? "rc=$rc; $(cat err.txt)"
run five.csv -t 6 --decimal-comma
[ "$rc" -eq 2 ] && grep -q "save the file with ';' or tab as its delimiter" err.txt && ! grep -q -- '--delimiter' err.txt
check "--decimal-comma on a ',' file: refused without a delimiter that can't read it" $? "rc=$rc; $(cat err.txt)"
printf 'id,pIC50,MW\n101,7.2,980.5\n102,6.8,"1,240.0"\n' >thousands.csv
run thousands.csv -t 6
[ "$rc" -eq 1 ] && grep -q "thousands separator, which zeli does not read; save column MW without" err.txt
check "thousands separators: refused, naming the column to save without them" $? "rc=$rc; $(cat err.txt)"

printf 'id\tpIC50\tD1\n"1"\t"c1"\t7.2\t0\n"2"\t"c2"\t6.8\t7\n"3"\t"c3"\t6.1\t5\n"4"\t"c4"\t5.4\t1\n"5"\t"c5"\t4.9\t3\n' >r_table.tsv
run r_table.tsv -t 6
[ "$rc" -eq 0 ] && grep -q 'taken as row names, as R writes them' err.txt && grep -q 'id: column 2 "id" (named as an id)' err.txt && grep -q 'left out: column 1 (a row index)' err.txt
check "R's write.table: the row names read as a column of their own" $? "rc=$rc; $(cat err.txt)"

gzip -c five.csv >five.csv.gz
run five.csv.gz -t 6
[ "$rc" -eq 1 ] && grep -q 'the file is a gzip-compressed file, not a table of text' err.txt && grep -q 'Unpack it first' err.txt &&
  ! grep -q 'Windows-1252' err.txt
check "a gzip file named as one" $? "rc=$rc; $(cat err.txt)"

# ---- Warnings go to standard error only; -q silences them. ----
for case in "five.csv -t 100" "five.csv -t 4.9" "duplicate_ids.csv -t 6"; do
  read -r -a arguments <<<"$case"
  run "${arguments[@]}" -o warned_report.csv
  cp out.txt warned_out.txt
  grep -q '^zeli: warning: ' err.txt; check "$case: a warning" $? "$(cat err.txt)"
  run "${arguments[@]}" -o quiet_report.csv -q
  [ ! -s err.txt ] && cmp -s out.txt warned_out.txt && cmp -s quiet_report.csv warned_report.csv
  check "$case: -q silences it, and it changes neither standard output nor the report" $?
done

# ---- Usage errors: exit 2, a message and a usage line; file and count errors: exit 1. ----
usage_cases=(
  "five.csv"
  "five.csv -t 6 --sweep"
  "five.csv -t 6 --id 1 --activity name:CompNo"
  "five.csv -t 6 --exclude 3 --exclude Descriptor1"
  "five.csv -t 6 --no-such-option"
  "five.csv -t 6,5"
  "five.csv -t 6 -t 7 -o report.csv"
  "five.csv --sweep -o report.csv"
  "five.csv -t 6 --id NoSuchColumn"
  "five.csv -t 6 --activity 9"
  "five.csv -t 6 --decimal-comma --delimiter ,"
  "five.csv -t 6 --delimiter ab"
  "five.csv -t 6 --missing sometimes"
  "five.csv -t 6 --format xml"
  "five.csv -t 6 --units-row --no-header"
  "five.csv -t 6 --na"
  "five.csv -t 6 --raw-ids"
  "five.csv -t 6 --permutations -1"
  "five.csv -t 6 --permutations 1000001"
  "five.csv -t 6 --permutations many"
  "five.csv -t 6 --permutations 9.5"
  "five.csv -t 6 --permutations 99999999999999999999999"
  "five.csv -t 6 --permutations"
  "five.csv -t 6 --seed -1"
  "five.csv -t 6 --seed 18446744073709551616"
  "five.csv -t 6 --seed x"
  "five.csv -t 6 --scale zscore"
  "five.csv --sweep --permutations 9"
  "-t 6"
)
for case in "${usage_cases[@]}"; do
  read -r -a arguments <<<"$case"
  run "${arguments[@]}"
  [ "$rc" -eq 2 ] && grep -q '^zeli: ' err.txt && grep -q '^usage: zeli FILE' err.txt && [ ! -s out.txt ]
  check "usage error: zeli $case" $? "rc=$rc; $(cat err.txt)"
done
for case in "nosuchfile.csv -t 6" "five.csv -t 6 --compounds 6" "five.csv -t 6 --descriptors 2"; do
  read -r -a arguments <<<"$case"
  run "${arguments[@]}"
  [ "$rc" -eq 1 ] && grep -q '^zeli: ' err.txt && [ ! -s out.txt ]
  check "file or count error: zeli $case" $? "rc=$rc; $(cat err.txt)"
done
run --help
[ "$rc" -eq 0 ] && grep -q -- '--threshold' out.txt && grep -q -- '--sweep' out.txt
check "--help" $? "rc=$rc"
run --version
[ "$rc" -eq 0 ] && [ "$(cat out.txt)" = "zeli $ZELI_VERSION" ]
check "--version" $? "rc=$rc; $(cat out.txt)"
echo "earlier report" >kept.csv
run five.csv -t 6 -t 7 -o kept.csv
[ "$(cat kept.csv)" = "earlier report" ]; check "a refused -o leaves an earlier file as it was" $?

finish command_line
