#!/usr/bin/python3
"""bzr.csv as the programs that QSAR modellers use write it, and the command lines that a person
led by zeli's own messages would type.

Every layout below is generated from examples/bzr.csv (CompNo, pActivity, 167 RDKit descriptors)
by the program that writes it (pandas through pandas' own to_csv; R, KNIME, DataWarrior, Excel,
PaDEL, ChEMBL and descriptor calculators imitated with their quoting, line ends, byte order marks,
decimal marks, missing markers and row names). Each layout names its right readings: the columns
meant as id, activity and descriptors, and the rows meant as compounds. The right index lines are
those zeli gives for plain files holding exactly those columns and rows.

The property, for every file: `zeli FILE -t 7` ends either with a right index line (exit 0) or in a
refusal (exit 1 or 2) whose remedies, followed in turn (three steps deep), end the same way; never
in another number with exit 0; and at least one path from the run without options reaches a right
index. Remedies are read from the JSON refusal of `--format json` when the program writes one,
else from the message on standard error.

Run as a program: layouts.py ZELI EXAMPLES prints a table of the files, their outcome without
options and after following the remedies, and each fault; it exits 1 when there is one. The
Python tests (tests/python/test_layouts.py) import the layouts from here.
"""

from __future__ import annotations

import csv
import decimal
import io
import itertools
import json
import math
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from typing import Callable, Optional

DEPTH = 3  # remedies followed one after another from the run without options
THRESHOLD = "7"


# ---- The data set ----

@dataclass(repr=False)
class Data:
    """bzr.csv as text: the ids (CompNo), the activities (pActivity), the descriptors' names and
    each compound's descriptor values, every value as the file writes it."""

    names: list[str]
    ids: list[str]
    activity: list[str]
    values: list[list[str]]  # per compound, one text per descriptor

    @classmethod
    def load(cls, path: pathlib.Path) -> "Data":
        with open(path, newline="") as file:
            rows = list(csv.reader(file))
        return cls(rows[0][2:], [row[0] for row in rows[1:]], [row[1] for row in rows[1:]],
                   [row[2:] for row in rows[1:]])

    def __len__(self) -> int:
        return len(self.ids)

    def __repr__(self) -> str:
        return f"Data({len(self)} compounds, {len(self.names)} descriptors)"

    def second_activity(self) -> list[str]:
        """pKi beside pIC50: the same compounds measured again, up to ±0.5 apart (each value
        with two decimals), so that the two classes at 7 differ."""
        return [f"{float(a) + ((k * 37) % 11 - 5) / 10:.2f}" for k, a in enumerate(self.activity)]

    @property
    def integer_columns(self) -> list[bool]:
        """Which descriptors hold only whole numbers (as pandas and KNIME type them)."""
        return [all("." not in row[j] for row in self.values) for j in range(len(self.names))]

    def column(self, name: str) -> list[str]:
        j = self.names.index(name)
        return [row[j] for row in self.values]


@dataclass(frozen=True)
class Reading:
    """One right way to read a layout: which activity, which descriptors left out (by name) and
    which compounds left out (0-based), against the plain file."""

    activity: str = "pActivity"  # or "pKi", the second activity
    drop_columns: frozenset = frozenset()
    drop_rows: frozenset = frozenset()

    def describe(self) -> str:
        words = [f"activity {self.activity}"]
        if self.drop_columns:
            words.append("without " + ", ".join(sorted(self.drop_columns)))
        if self.drop_rows:
            words.append(f"without compounds {', '.join(str(k + 1) for k in sorted(self.drop_rows))}")
        return "; ".join(words)

    def plain_text(self, data: Data) -> str:
        """The plain file of this reading: CompNo, the activity, the descriptors meant."""
        activity = data.activity if self.activity == "pActivity" else data.second_activity()
        keep = [j for j, name in enumerate(data.names) if name not in self.drop_columns]
        lines = [",".join(["CompNo", self.activity] + [data.names[j] for j in keep])]
        for k in range(len(data)):
            if k not in self.drop_rows:
                lines.append(",".join([data.ids[k], activity[k]] + [data.values[k][j] for j in keep]))
        return "\n".join(lines) + "\n"


PLAIN = Reading()


# ---- How programs write numbers ----

def r_number(text: str) -> str:
    """A double as R's write.csv and write.table write it: up to 15 significant digits, fixed
    notation unless scientific is shorter."""
    value = float(text)
    if value == 0:
        return "0"
    for digits in range(1, 16):
        if float(f"{value:.{digits - 1}e}") == value:
            break
    mantissa, exponent = f"{value:.{digits - 1}e}".split("e")
    scientific = f"{mantissa}e{int(exponent):+03d}"
    fixed = f"{value:.{max(digits - 1 - int(exponent), 0)}f}"
    return fixed if len(fixed) <= len(scientific) else scientific


def java_double(text: str) -> str:
    """A double as Java's Double.toString writes it (PaDEL, KNIME): 126.0, 0.5, 1.0E-4."""
    value = float(text)
    if math.isinf(value):
        return "Infinity" if value > 0 else "-Infinity"
    if math.isnan(value):
        return "NaN"
    if value == 0:
        return "-0.0" if math.copysign(1, value) < 0 else "0.0"
    if 1e-3 <= abs(value) < 1e7:
        shortest = repr(value)
        return shortest if "." in shortest else shortest + ".0"
    sign, digits, exponent = decimal.Decimal(repr(value)).as_tuple()
    power = len(digits) - 1 + exponent
    shown = "".join(map(str, digits)).rstrip("0")
    return f"{'-' if sign else ''}{shown[0]}.{shown[1:] or '0'}E{power}"


def quoted(text: str) -> str:
    return '"' + text.replace('"', '""') + '"'


def fake_smiles(k: int) -> str:
    """A benzodiazepine SMILES per compound, each its own (text, never a number)."""
    ring = ["", "F", "Cl", "Br", "OC"][k % 5]
    seven = ["Cl", "[N+](=O)[O-]", "Br", "F"][(k // 5) % 4]
    one = ["", "C", "CC", "CC(C)C"][(k // 20) % 4]
    three = ["", "O", "C"][(k // 80) % 3]
    return f"O=C1C({three})N=C(c2ccccc2{ring})c2cc({seven})ccc2N1{one}".replace("C()", "C")


def fake_idcode(k: int) -> str:
    """DataWarrior's idcode: a structure written in printable ASCII from '@' on."""
    alphabet = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    state = 1000003 * (k + 1)
    chars = ["f", "i", "{"]
    for _ in range(30):
        state = (state * 1103515245 + 12345) % 2**31
        chars.append(alphabet[state % len(alphabet)])
    return "".join(chars)


# ---- The layouts ----

Writer = Callable[[pathlib.Path, Data], None]


@dataclass
class Layout:
    """A file: its name, its writer, the right readings, and how a pandas user reads it (the
    keyword arguments of pandas.read_csv and the activity's column name in the frame)."""

    name: str
    write: Writer
    what: str
    readings: tuple = (PLAIN,)
    pandas: dict = field(default_factory=dict)
    activity: str = "pActivity"
    # Where no reading is right, the refusal that is: what its message must say.
    refusal: str = ""

    def frame_readings(self, activity: str) -> tuple:
        """The readings right for a frame whose activity is named: those of that activity."""
        chosen = "pKi" if activity == "pKi" else "pActivity"
        return tuple(reading for reading in self.readings if reading.activity == chosen)


def write_lines(path: pathlib.Path, lines: list[str], end: str = "\n", bom: bool = False) -> None:
    text = end.join(lines) + end
    path.write_bytes((b"\xef\xbb\xbf" if bom else b"") + text.encode("utf-8"))


def plain_rows(data: Data, id_name: str = "CompNo", activity_name: str = "pActivity") -> list[list[str]]:
    rows = [[id_name, activity_name] + data.names]
    rows += [[data.ids[k], data.activity[k]] + data.values[k] for k in range(len(data))]
    return rows


def comma_lines(rows: list[list[str]], delimiter: str = ",") -> list[str]:
    return [delimiter.join(row) for row in rows]


def pandas_frame(data: Data):
    """bzr.csv as pandas.read_csv reads it."""
    import pandas
    return pandas.read_csv(io.StringIO("\n".join(comma_lines(plain_rows(data))) + "\n"))


def plain(path: pathlib.Path, data: Data) -> None:
    """bzr.csv itself."""
    write_lines(path, comma_lines(plain_rows(data)))


# R

def r_write_csv_row_names(path: pathlib.Path, data: Data) -> None:
    """write.csv(frame) of a frame whose row names are the ids: header "" first, strings and
    row names quoted, numbers bare."""
    lines = [",".join(quoted(name) for name in ["", "pActivity"] + data.names)]
    for k in range(len(data)):
        lines.append(",".join([quoted(data.ids[k]), r_number(data.activity[k])] +
                              [r_number(v) for v in data.values[k]]))
    write_lines(path, lines)


def r_write_csv_no_row_names(path: pathlib.Path, data: Data) -> None:
    """write.csv(frame, row.names = FALSE) of a frame with no id column at all."""
    lines = [",".join(quoted(name) for name in ["pActivity"] + data.names)]
    for k in range(len(data)):
        lines.append(",".join([r_number(data.activity[k])] + [r_number(v) for v in data.values[k]]))
    write_lines(path, lines)


def r_write_table(path: pathlib.Path, data: Data) -> None:
    """write.table(read.csv("bzr.csv"), sep = "\\t"): the header one field shorter than the
    records, which start with the quoted row names "1", "2", ...; CompNo a column of numbers."""
    lines = ["\t".join(quoted(name) for name in ["CompNo", "pActivity"] + data.names)]
    for k in range(len(data)):
        lines.append("\t".join([quoted(str(k + 1)), r_number(data.ids[k]), r_number(data.activity[k])] +
                               [r_number(v) for v in data.values[k]]))
    write_lines(path, lines)


# pandas

def pandas_with_index(path: pathlib.Path, data: Data) -> None:
    """frame.to_csv(path): the index first, under an empty name (read back as "Unnamed: 0")."""
    pandas_frame(data).to_csv(path)


def pandas_reset_index(path: pathlib.Path, data: Data) -> None:
    """frame.reset_index().to_csv(path, index=False): the old index as a column named "index"."""
    pandas_frame(data).reset_index().to_csv(path, index=False)


def pandas_unnamed_chembl(path: pathlib.Path, data: Data) -> None:
    """A frame with ChEMBL ids written with its index, read back and written without: the index
    as "Unnamed: 0", then chembl_id, pActivity, the descriptors."""
    import pandas
    frame = pandas_frame(data)
    frame.insert(0, "chembl_id", [f"CHEMBL{100000 + 37 * k}" for k in range(len(data))])
    frame = frame.drop(columns="CompNo")
    buffer = io.StringIO()
    frame.to_csv(buffer)
    buffer.seek(0)
    pandas.read_csv(buffer).to_csv(path, index=False)


# Descriptor programs. The spoilt cells: (descriptor, 0-based compound), each descriptor one
# whose absence changes the index, so that a reading that keeps or drops it wrongly shows.
RDKIT_NAN = ("BCUT2D_MWHI", 4)
RDKIT_INF = ("PEOE_VSA6", 9)
MORDRED_ERRORS = (("EState_VSA9", 2), ("EState_VSA9", 7))
MORDRED_ALL_ERRORS = "Kappa3"  # a descriptor whose every value is an error (missing 3D coordinates)
PADEL_CELLS = (("TPSA", 3, "Infinity"), ("EState_VSA7", 11, "NaN"), ("SlogP_VSA5", 20, ""))
PADEL_ALL_EMPTY = "BertzCT"
EXCEL_DIV0 = ("SlogP_VSA1", 12)
NA_TEXT = "float division by zero"


def rdkit_pandas(path: pathlib.Path, data: Data) -> None:
    """RDKit's descriptors in a pandas frame beside Name and SMILES, written by to_csv: NaN as
    an empty cell, infinity as "inf"."""
    frame = pandas_frame(data)
    frame.insert(0, "SMILES", [fake_smiles(k) for k in range(len(data))])
    frame.insert(0, "Name", [f"bzr_{i}" for i in data.ids])
    frame = frame.drop(columns="CompNo")
    frame.loc[RDKIT_NAN[1], RDKIT_NAN[0]] = float("nan")
    frame.loc[RDKIT_INF[1], RDKIT_INF[0]] = float("inf")
    frame.to_csv(path, index=False)


def mordred_pandas(path: pathlib.Path, data: Data) -> None:
    """Mordred's calc.pandas(mols) written by to_csv: a failed descriptor is its error's text,
    one descriptor failed for every compound; SMILES as the frame's index."""
    frame = pandas_frame(data).astype(object)
    for name, k in MORDRED_ERRORS:
        frame.loc[k, name] = NA_TEXT
    frame[MORDRED_ALL_ERRORS] = "missing 3D coordinate"
    frame.insert(0, "name", [f"bzr_{i}" for i in data.ids])
    frame = frame.drop(columns="CompNo")
    frame.index = [fake_smiles(k) for k in range(len(data))]
    frame.index.name = "SMILES"
    frame.to_csv(path)


def padel(path: pathlib.Path, data: Data) -> None:
    """PaDEL-Descriptor's output with the activity merged in after Name: header and names
    quoted, Java doubles (126.0, 1.0E-4), "Infinity", "NaN" and empty cells, one descriptor
    empty for every compound."""
    lines = [",".join(quoted(name) for name in ["Name", "pActivity"] + data.names)]
    spoilt = {(name, k): text for name, k, text in PADEL_CELLS}
    for k in range(len(data)):
        values = []
        for j, name in enumerate(data.names):
            if name == PADEL_ALL_EMPTY:
                values.append("")
            else:
                values.append(spoilt.get((name, k), java_double(data.values[k][j])))
        lines.append(",".join([quoted(f"bzr_{data.ids[k]}"), java_double(data.activity[k])] + values))
    write_lines(path, lines, end="\r\n")


# A bioactivity database download

def chembl_download(path: pathlib.Path, data: Data) -> None:
    """ChEMBL's activity download with descriptors joined on: ';' between fields, every field in
    double quotes, the activity as pChEMBL Value, the IC50 in nM beside it and the ligand
    efficiencies derived from it (empty where the polar surface is 0)."""
    molwt, heavy, logp, tpsa = (data.column(name) for name in ("MolWt", "HeavyAtomCount", "MolLogP", "TPSA"))
    header = ["Molecule ChEMBL ID", "Molecule Name", "Smiles", "Standard Type", "Standard Relation",
              "Standard Value", "Standard Units", "pChEMBL Value", "Ligand Efficiency BEI",
              "Ligand Efficiency LE", "Ligand Efficiency LLE", "Ligand Efficiency SEI"] + data.names
    lines = [";".join(quoted(name) for name in header)]
    for k in range(len(data)):
        p = float(data.activity[k])
        ic50 = float(f"{10 ** (9 - p):.4g}")
        name = {0: "ZOLPIDEM", 5: "DIAZEPAM", 17: "FLUMAZENIL"}.get(k, "")
        sei = "" if float(tpsa[k]) == 0 else f"{p * 100 / float(tpsa[k]):.2f}"
        fields = [f"CHEMBL{100000 + 37 * k}", name, fake_smiles(k), "IC50", "'='", repr(ic50), "nM",
                  data.activity[k], f"{p * 1000 / float(molwt[k]):.2f}", f"{1.37 * p / float(heavy[k]):.2f}",
                  f"{p - float(logp[k]):.2f}", sei] + data.values[k]
        lines.append(";".join(quoted(text) for text in fields))
    write_lines(path, lines)


# KNIME and DataWarrior

def knime(path: pathlib.Path, data: Data) -> None:
    """KNIME's CSV Writer set to tabs with the row ID written: "Row ID" then Row0, Row1, ...;
    integer columns as integers, double columns as Java doubles (0.0, 126.0)."""
    whole = data.integer_columns
    lines = ["\t".join(["Row ID", "CompNo", "pActivity"] + data.names)]
    for k in range(len(data)):
        lines.append("\t".join([f"Row{k}", data.ids[k], java_double(data.activity[k])] +
                               [text if whole[j] else java_double(text) for j, text in enumerate(data.values[k])]))
    write_lines(path, lines)


def datawarrior(path: pathlib.Path, data: Data) -> None:
    """DataWarrior's text export: the structure as an idcode column, then Compound No (a number),
    the activity and the descriptors, tab delimited."""
    lines = ["\t".join(["idcode", "Compound No", "pActivity"] + data.names)]
    for k in range(len(data)):
        lines.append("\t".join([fake_idcode(k), data.ids[k], data.activity[k]] + data.values[k]))
    write_lines(path, lines)


# A spreadsheet

def excel_european(path: pathlib.Path, data: Data) -> None:
    """Excel's "CSV UTF-8" in a European locale: byte order mark, CR LF, ';' between fields,
    decimal commas, and a #DIV/0! where a formula divided by zero."""
    rows = plain_rows(data)
    j = data.names.index(EXCEL_DIV0[0])
    rows[1 + EXCEL_DIV0[1]][2 + j] = "#DIV/0!"
    write_lines(path, [";".join(field.replace(".", ",") for field in row) for row in rows], end="\r\n", bom=True)


# Activities and ids in other places

def two_activities(path: pathlib.Path, data: Data) -> None:
    """pIC50 and pKi side by side: either is an activity, and the other then no descriptor."""
    pki = data.second_activity()
    rows = [["CompNo", "pIC50", "pKi"] + data.names]
    rows += [[data.ids[k], data.activity[k], pki[k]] + data.values[k] for k in range(len(data))]
    write_lines(path, comma_lines(rows))


def activity_last(name: str) -> Writer:
    def write(path: pathlib.Path, data: Data) -> None:
        rows = [["CompNo"] + data.names + [name]]
        rows += [[data.ids[k]] + data.values[k] + [data.activity[k]] for k in range(len(data))]
        write_lines(path, comma_lines(rows))
    write.__doc__ = f"The activity last, under a name that says nothing of activities: {name}."
    return write


def text_then_numeric_id(id_name: str) -> Writer:
    def write(path: pathlib.Path, data: Data) -> None:
        rows = [["smiles", id_name, "pIC50"] + data.names]
        rows += [[fake_smiles(k), data.ids[k], data.activity[k]] + data.values[k] for k in range(len(data))]
        write_lines(path, comma_lines(rows))
    write.__doc__ = f"SMILES first, then the numeric id named {id_name}, pIC50 and the descriptors."
    return write


def summary_rows(path: pathlib.Path, data: Data) -> None:
    """A spreadsheet's file with the column means and standard deviations under the compounds,
    after a blank line."""
    rows = plain_rows(data)
    columns = list(zip(*rows[1:]))
    means, deviations = [], []
    for column in columns[1:]:
        values = [float(v) for v in column]
        mean = sum(values) / len(values)
        means.append(f"{mean:.6g}")
        deviations.append(f"{math.sqrt(sum((v - mean) ** 2 for v in values) / (len(values) - 1)):.6g}")
    write_lines(path, comma_lines(rows) + ["", ",".join(["Mean"] + means), ",".join(["SD"] + deviations)])


def comment_line(path: pathlib.Path, data: Data) -> None:
    """A comment line above the header, as some tools and people write one."""
    write_lines(path, ["# bzr: benzodiazepine receptor ligands, RDKit 2023.09 descriptors"] +
                comma_lines(plain_rows(data)))


UNITS = {"pActivity": "-log(M)", "MolWt": "g/mol", "HeavyAtomMolWt": "g/mol", "ExactMolWt": "g/mol",
         "LabuteASA": "Å²", "TPSA": "Å²"}


def units_row(path: pathlib.Path, data: Data) -> None:
    """A row of units under the header (empty where a column has none)."""
    rows = plain_rows(data)
    rows.insert(1, [UNITS.get(name, "") for name in rows[0]])
    write_lines(path, comma_lines(rows))


def spoilt(cells, whole_columns=()) -> tuple:
    """The right readings of a file with missing or unreadable descriptors: every spoilt cell
    left out with its descriptor or with its compound (a column spoilt throughout only with its
    descriptor), and nothing else left out."""
    cells = [(cell[0], cell[1]) for cell in cells]
    names = sorted({name for name, _ in cells})
    readings = []
    for choice in itertools.product((False, True), repeat=len(names)):
        dropped = {name for name, drop in zip(names, choice) if drop} | set(whole_columns)
        rows = {k for name, k in cells if name not in dropped}
        readings.append(Reading(drop_columns=frozenset(dropped), drop_rows=frozenset(rows)))
    return tuple(readings)


LAYOUTS = [
    Layout("plain.csv", plain, "bzr.csv itself"),
    Layout("r_write_csv_row_names.csv", r_write_csv_row_names, "R write.csv, row names = ids"),
    Layout("r_write_csv_no_ids.csv", r_write_csv_no_row_names, "R write.csv, row.names=FALSE, no id column"),
    Layout("r_write_table.tsv", r_write_table, "R write.table(sep=\"\\t\"), header one field short",
           pandas={"sep": "\t"}),
    Layout("pandas_index.csv", pandas_with_index, "pandas to_csv with its index"),
    Layout("pandas_reset_index.csv", pandas_reset_index, "pandas reset_index().to_csv(index=False)"),
    Layout("pandas_unnamed_chembl_id.csv", pandas_unnamed_chembl, "pandas: Unnamed: 0, chembl_id"),
    Layout("rdkit_descriptors.csv", rdkit_pandas, "RDKit in pandas: Name, SMILES, empty (NaN) and inf",
           readings=spoilt([RDKIT_NAN, RDKIT_INF])),
    Layout("mordred_descriptors.csv", mordred_pandas, "Mordred in pandas: error texts, a failed column",
           readings=spoilt(MORDRED_ERRORS, [MORDRED_ALL_ERRORS])),
    Layout("padel_descriptors.csv", padel, "PaDEL: quoted names, Infinity, NaN, empty cells, CR LF",
           readings=spoilt(PADEL_CELLS, [PADEL_ALL_EMPTY])),
    Layout("chembl_download.csv", chembl_download, "ChEMBL download: ';', all quoted, pChEMBL Value",
           pandas={"sep": ";"}, activity="pChEMBL Value"),
    Layout("knime.tsv", knime, "KNIME CSV Writer (tab, row ID, Java doubles)", pandas={"sep": "\t"}),
    Layout("datawarrior.txt", datawarrior, "DataWarrior: idcode, Compound No", pandas={"sep": "\t"}),
    Layout("excel_european.csv", excel_european, "Excel, European: BOM, CR LF, ';', 6,5, #DIV/0!",
           readings=spoilt([EXCEL_DIV0]),
           pandas={"sep": ";", "decimal": ","}),
    Layout("two_activities.csv", two_activities, "pIC50 and pKi",
           readings=(Reading(), Reading(activity="pKi")), activity="pIC50"),
] + [
    Layout(f"activity_last_{slug}.csv", activity_last(name), f"activity last as {name}", activity=name)
    for slug, name in (("log1c", "log(1/C)"), ("pic50_mean", "pIC50_mean"), ("pic50_x", "pIC50.x"))
] + [
    Layout(f"smiles_then_{slug}.csv", text_then_numeric_id(name), f"smiles, {name} (numeric), pIC50", activity="pIC50")
    for slug, name in (("compno", "CompNo"), ("id", "ID"), ("compound_id", "Compound ID"),
                       ("molregno", "molregno"), ("cid", "cid"))
] + [
    Layout("summary_rows.csv", summary_rows, "Mean and SD rows after a blank line",
           refusal="look like a summary"),
    Layout("comment_line.csv", comment_line, "a # comment above the header", pandas={"comment": "#"}),
    Layout("units_row.csv", units_row, "a units row under the header"),
]


def write_all(directory: pathlib.Path, data: Data) -> None:
    for layout in LAYOUTS:
        layout.write(directory / layout.name, data)


# ---- The program, its refusals and their remedies ----

# Options that take a value; --exclude and --na may be given again, the others replace.
VALUE_OPTIONS = {"--id", "--activity", "--exclude", "--delimiter", "--missing", "--na"}
REPEATED = {"--exclude", "--na"}
FLAGS = {"--no-header", "--decimal-comma"}


def json_remedies(text: str) -> Optional[list[list[str]]]:
    """The remedies of a JSON refusal: {"refusal": {..., "remedies": [...]}} or
    {"errors": [...], "remedies": [...]}; None when standard output holds no such object."""
    try:
        document = json.loads(text)
    except ValueError:
        return None
    if not isinstance(document, dict) or not ({"refusal", "errors"} & document.keys()):
        return None
    found = []
    places = [document.get("refusal") or {}, document] + list(document.get("errors") or [])
    for place in places:
        if isinstance(place, dict):
            for remedy in place.get("remedies") or []:
                found.append([str(argument) for argument in remedy.get("arguments", [])])
    return found


# A word as a POSIX shell reads it: plain characters, '...' and backslash escapes run together.
SHELL_WORD = re.compile(r"""(?:'[^']*'|\\.|[^\s'\\;])+""")


def leading_options(text: str) -> list[str]:
    """The options that open a remedy's text ('--exclude 'a b' --missing drop-rows leaves ...'),
    each value unquoted as the shell would; the words that say what it does are left."""
    arguments: list[str] = []
    position = 0
    while True:
        word = SHELL_WORD.match(text, position)
        if word is None or not word.group().startswith("--"):
            return arguments
        option = word.group()
        position = word.end() + 1
        if option in FLAGS:
            arguments.append(option)
        elif option in VALUE_OPTIONS:
            value = SHELL_WORD.match(text, position)
            if value is None:
                return arguments
            arguments += [option, shlex.split(value.group())[0]]
            position = value.end() + 1
        else:
            return arguments


def text_remedies(message: str) -> list[list[str]]:
    """The remedies of today's messages: after the last ': ' of a line (or in parentheses
    after a finding), '--option VALUE what it does; --option VALUE what it does'; not the
    option a message opens with ('zeli: --id is not given ...')."""
    found = []
    for line in message.splitlines():
        place = line.rfind(": --")
        start = place + 2
        if line[:max(place, 0)] == "zeli":  # "zeli: --activity is not given": the option at fault
            place = -1
        if place < 0:
            place = line.rfind("(--")
            start = place + 1
        if place < 0:
            continue
        for part in re.split(r"; (?=--)", line[start:]):
            arguments = leading_options(part)
            if arguments:
                found.append(arguments)
    return found


def applied(arguments: tuple, remedy: list[str]) -> Optional[tuple]:
    """The command line's options with a remedy applied: a given option replaced, --exclude
    added; None when the remedy asks for a column to be chosen (COLUMN) or changes nothing."""
    if "COLUMN" in remedy:
        return None
    pairs = []
    words = list(arguments)
    while words:
        option = words.pop(0)
        pairs.append((option, words.pop(0) if option in VALUE_OPTIONS else None))
    new = list(remedy)
    while new:
        option = new.pop(0)
        value = new.pop(0) if option in VALUE_OPTIONS and new else None
        if option not in REPEATED:
            pairs = [pair for pair in pairs if pair[0] != option]
        if (option, value) not in pairs:
            pairs.append((option, value))
    result = tuple(word for pair in pairs for word in pair if word is not None)
    return None if sorted(result) == sorted(arguments) else result


@dataclass(repr=False)
class Run:
    arguments: tuple
    status: int
    line: str  # the last line of standard output
    message: str  # standard error
    remedies: list
    kind: str  # "right", "refused", "wrong" or "crash"

    def __repr__(self) -> str:
        return f"Run({shown(self.arguments)}: exit {self.status}, {self.kind})"


class Program:
    def __init__(self, path: str) -> None:
        self.path = path

    def run(self, file: pathlib.Path, arguments: tuple, right: dict) -> Run:
        command = [self.path, str(file), "-t", THRESHOLD, *arguments]
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True)
        lines = done.stdout.decode("utf-8", "replace").splitlines()
        line = lines[-1] if lines else ""
        message = done.stderr.decode("utf-8", "replace")
        remedies = []
        if done.returncode == 0:
            kind = "right" if line in right else "wrong"
        elif done.returncode in (1, 2):
            kind = "refused"
            again = subprocess.run(command + ["--format", "json"], stdin=subprocess.DEVNULL, capture_output=True)
            remedies = json_remedies(again.stdout.decode("utf-8", "replace"))
            if remedies is None:
                remedies = text_remedies(message)
        else:
            kind = "crash"
        return Run(tuple(arguments), done.returncode, line, message, remedies, kind)

    def index_line(self, text: str, directory: pathlib.Path) -> str:
        """The index line zeli gives for a plain file of this text."""
        path = directory / "reading.csv"
        path.write_text(text)
        done = subprocess.run([self.path, str(path), "-t", THRESHOLD, "-q"], stdin=subprocess.DEVNULL,
                              capture_output=True, check=True)
        return done.stdout.decode().splitlines()[-1]


@dataclass
class Walk:
    layout: Layout
    runs: dict  # arguments -> Run
    first: Run
    path_to_right: Optional[tuple]  # the shortest options that give a right index

    @property
    def wrong(self) -> list:
        return [run for run in self.runs.values() if run.kind in ("wrong", "crash")]

    @property
    def outcome(self) -> str:
        """After following the remedies: wrong (some run gave another number with exit 0, or
        crashed), right (some path reached a right index) or a dead end."""
        return "wrong" if self.wrong else "right" if self.path_to_right is not None else "dead end"

    def faults(self) -> list[str]:
        faults = []
        for run in self.wrong:
            if run.kind == "wrong":
                faults.append(f"{self.layout.name} {shown(run.arguments)}: another index with exit 0: {run.line}")
            else:
                faults.append(f"{self.layout.name} {shown(run.arguments)}: exit {run.status}: {run.message[:300]}")
        if self.path_to_right is None:
            ends = [run for run in self.runs.values() if run.kind == "refused" and not run.remedies]
            words = "; ".join(f"{shown(run.arguments)}: {first_line(run.message)}" for run in ends[:3])
            faults.append(f"{self.layout.name}: no path of remedies reaches the right index in {len(self.runs)} "
                          f"run(s)" + (f"; refused without remedies: {words}" if words else ""))
        return faults


def shown(arguments: tuple) -> str:
    return " ".join(shlex.quote(word) for word in arguments) or "(no options)"


def first_line(message: str) -> str:
    line = message.strip().splitlines()[0] if message.strip() else ""
    return line if len(line) <= 300 else line[:300] + "..."


def option_pairs(arguments: tuple) -> tuple:
    """The options as (option, value) pairs in a fixed order: one command line however its
    options were ordered."""
    words, pairs = list(arguments), []
    while words:
        option = words.pop(0)
        pairs.append((option, words.pop(0) if option in VALUE_OPTIONS and words else ""))
    return tuple(sorted(pairs))


def walk(program: Program, file: pathlib.Path, layout: Layout, right: dict) -> Walk:
    """The run without options, then every remedy of every refusal, breadth first, DEPTH deep."""
    first = program.run(file, (), right)
    runs: dict = {(): first}
    frontier = [first]
    found = () if first.kind == "right" else None
    if layout.refusal and first.kind == "refused" and layout.refusal in first.message:
        found = ()  # the refusal is the right outcome: the rows are no compounds
    for _ in range(DEPTH):
        following = []
        for refused in frontier:
            for remedy in refused.remedies:
                options = applied(refused.arguments, remedy)
                if options is None or option_pairs(options) in runs:
                    continue
                run = program.run(file, options, right)
                runs[option_pairs(options)] = run
                if run.kind == "right" and found is None:
                    found = options
                if run.kind == "refused":
                    following.append(run)
        frontier = following
    return Walk(layout, runs, first, found)


def right_lines(program: Program, data: Data, directory: pathlib.Path, readings) -> dict:
    """Each right reading's index line, and what the reading is."""
    lines = {}
    for reading in readings:
        lines.setdefault(program.index_line(reading.plain_text(data), directory), reading.describe())
    return lines


# ---- The walker's own check: a stand-in program whose faults it must find ----

STAND_IN = r"""#!/usr/bin/python3
import json, shlex, sys
words = sys.argv[1:]
name = words[0].rsplit("/", 1)[-1]
as_json = "--format" in words
given = [w for w in words[3:] if w not in ("--format", "json")]
right, wrong = "7,121,42,89,7,0.4511", "7,121,42,90,7,0.4552"
def refuse(status, text, remedies, structured=True):
    sys.stderr.write("zeli: " + text + ": " + "; ".join(shlex.join(r) + " does it" for r in remedies) + "\n")
    if as_json and structured:
        print(json.dumps({"refusal": {"setting": "activity", "message": text,
                                      "remedies": [{"arguments": r, "effect": "does it"} for r in remedies]}}))
    sys.exit(status)
if name == "dead_end.csv":
    sys.stderr.write("zeli: error in data set file, line 2: found 170 fields, expected 169\n")
    sys.exit(1)
if not given:
    refuse(2, "two activities", [["--activity", "pIC50"], ["--activity", "pKi"]])
if given == ["--activity", "pIC50"]:
    print(wrong if name == "leads_wrong.csv" else right)
    sys.exit(0)
if given == ["--activity", "pKi"] and name == "clean.csv":
    sys.stderr.write("zeli: pKi holds text\\n")
    sys.exit(1)
if given == ["--activity", "pKi"]:
    refuse(1, "a text column", [["--exclude", "Standard Value"], ["--id", "COLUMN"]], structured=False)
if given == ["--activity", "pKi", "--exclude", "Standard Value"]:
    refuse(1, "one more", [["--missing", "drop-columns"]], structured=False)
if given == ["--activity", "pKi", "--exclude", "Standard Value", "--missing", "drop-columns"]:
    print(wrong if name == "leads_right.csv" else right)
    sys.exit(0)
sys.stderr.write("zeli: unexpected command line " + repr(given) + "\n")
sys.exit(3)
"""


def self_test() -> int:
    """The walker on a stand-in program: it must follow JSON and text remedies three steps deep,
    skip COLUMN, find the wrong index three steps down, the right one a step down, and the dead
    end; and the text reader must read today's messages."""
    problems = []
    parsed = text_remedies("zeli: error in line 6: found an empty field, expected a number.\n"
                           "Missing values are refused unless told otherwise: --missing drop-columns leaves out each "
                           "column with one; --missing drop-rows leaves out each compound with one.\n"
                           "zeli: --activity is not given; choose one: --activity pIC50 chooses column 2 (\"pIC50\"); "
                           "--delimiter ';' reads it; --exclude 'Molecule Name' leaves it out; --no-header reads "
                           "line 1 as a record\n"
                           "zeli: --id is not given, and no column is text; choose it\n"
                           "zeli: a column of ids (--exclude 'it'\\''s' leaves out the column that's text)\n")
    expected = [["--missing", "drop-columns"], ["--missing", "drop-rows"], ["--activity", "pIC50"],
                ["--delimiter", ";"], ["--exclude", "Molecule Name"], ["--no-header"], ["--exclude", "it's"]]
    if parsed != expected:
        problems.append(f"text remedies {parsed}, expected {expected}")
    if json_remedies('{"errors": [{"line": 2}], "remedies": [{"arguments": ["--missing", "drop-rows"]}]}') != \
            [["--missing", "drop-rows"]]:
        problems.append("the remedies of a JSON refusal of file errors are not read")
    with tempfile.TemporaryDirectory() as name:
        directory = pathlib.Path(name)
        stand_in = directory / "zeli"
        stand_in.write_text(STAND_IN)
        stand_in.chmod(0o755)
        program = Program(str(stand_in))
        layout = LAYOUTS[0]
        right = {"7,121,42,89,7,0.4511": "plain"}
        deep = ("--activity", "pKi", "--exclude", "Standard Value", "--missing", "drop-columns")
        for file, wanted in (("clean.csv", (("--activity", "pIC50"), [])),
                             ("leads_right.csv", (("--activity", "pIC50"), [deep])),
                             ("leads_wrong.csv", (deep, [("--activity", "pIC50")])),
                             ("dead_end.csv", (None, []))):
            (directory / file).write_text("x\n")
            result = walk(program, directory / file, layout, right)
            got = (result.path_to_right, [run.arguments for run in result.wrong])
            if got != wanted:
                problems.append(f"{file}: path, wrong runs: {got}, expected {wanted}")
            if bool(result.faults()) != (file != "clean.csv"):
                problems.append(f"{file}: faults {result.faults()}")
    for problem in problems:
        print("FAIL (self-test):", problem)
    print("self-test:", "failed" if problems else "passed")
    return 1 if problems else 0


def main(arguments: list[str]) -> int:
    if arguments == ["--self-test"]:
        return self_test()
    verbose = "-v" in arguments
    arguments = [word for word in arguments if word != "-v"]
    if len(arguments) != 2:
        print("usage: layouts.py [-v] ZELI EXAMPLES  (-v: every run, with its message)\n"
              "       layouts.py --self-test  (the walker on a stand-in program with planted faults)", file=sys.stderr)
        return 2
    program = Program(arguments[0])
    data = Data.load(pathlib.Path(arguments[1]) / "bzr.csv")
    with tempfile.TemporaryDirectory() as name:
        directory = pathlib.Path(name)
        plain = program.index_line(PLAIN.plain_text(data), directory)
        # The index's own columns: those of what it means follow them.
        if ",".join(plain.split(",")[:6]) != "7,121,42,89,7,0.4511":
            print(f"FAIL: the plain file gives {plain!r}")
            return 1
        write_all(directory, data)
        walks = []
        for layout in LAYOUTS:
            right = right_lines(program, data, directory, layout.readings)
            walks.append(walk(program, directory / layout.name, layout, right))
    print(f"{'file':30} {'no options':10} {'remedies':9} runs  the first path to a right index")
    for result in walks:
        path = "-" if result.path_to_right is None else shown(result.path_to_right)
        print(f"{result.layout.name:30} {result.first.kind:10} {result.outcome:9} {len(result.runs):4}  {path}")
        if verbose:
            for run in result.runs.values():
                print(f"    {shown(run.arguments)}: exit {run.status}, {run.kind}, {run.line if run.status == 0 else first_line(run.message)}")
    first = {kind: sum(result.first.kind == kind for result in walks) for kind in ("right", "refused", "wrong")}
    followed = {kind: sum(result.outcome == kind for result in walks) for kind in ("right", "wrong", "dead end")}
    print("without options: " + ", ".join(f"{count} {kind}" for kind, count in first.items()) +
          "; following the remedies: " + ", ".join(f"{count} {kind}" for kind, count in followed.items()))
    faults = [fault for result in walks for fault in result.faults()]
    for fault in faults:
        print("FAIL:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
