"""read_csv: the layout it infers or is told, what it refuses and how it says so in keyword
arguments, the findings it warns of, and the data set file that no report may replace."""

import os
import re
import warnings

import numpy as np
import pandas
import pytest

import zeli
from conftest import EXAMPLES


def bits(values):
    return np.asarray(values, dtype=np.float32).view(np.uint32)


@pytest.fixture(scope="module")
def bzr_text():
    """bzr.csv as text, every value as the file writes it: pandas would otherwise write its own
    decimal text of float64 values, which need not round to the same float32."""
    return pandas.read_csv(EXAMPLES / "bzr.csv", dtype=str, keep_default_na=False)


@pytest.fixture(scope="module")
def plain(bzr_text):
    data = zeli.read_csv(EXAMPLES / "bzr.csv")
    return data, zeli.compute(data.descriptors, data.activity, 7.0)


def pandas_export(frame):
    """A pandas export: the unnamed index (0 … n−1) first, a text id, a SMILES column of text,
    the descriptors and pIC50 last."""
    exported = pandas.DataFrame({"chembl_id": "CHEMBL" + frame["CompNo"], "smiles": "C" * 3 + frame["CompNo"]})
    exported = pandas.concat([exported, frame.iloc[:, 2:], frame["pActivity"].rename("pIC50")], axis=1)
    return exported, {"index": True}


def semicolons_and_commas(frame):
    """A spreadsheet of a comma-decimal locale: ';' between fields, ',' as the decimal mark."""
    return frame.apply(lambda column: column.str.replace(".", ",", regex=False)), {"sep": ";", "index": False}


def tabs(frame):
    return frame, {"sep": "\t", "index": False}


# name, how the variant is written, the id, the activity, the columns left out, delimiter, decimal comma
VARIANTS = [
    ("pandas export", pandas_export, (2, "chembl_id", "id name"), (171, "pIC50", "activity name"),
     ((1, "", "row index"), (3, "smiles", "text")), ",", False),
    ("semicolons and decimal commas", semicolons_and_commas, (1, "CompNo", "id name"),
     (2, "pActivity", "activity name"), (), ";", True),
    ("tabs", tabs, (1, "CompNo", "id name"), (2, "pActivity", "activity name"), (), "\t", False),
]


@pytest.mark.parametrize("write, id, activity, left_out, delimiter, decimal_comma",
                         [case[1:] for case in VARIANTS], ids=[case[0] for case in VARIANTS])
def test_inferred_layouts_give_the_plain_files_index(write, id, activity, left_out, delimiter, decimal_comma,
                                                     bzr_text, plain, tmp_path):
    frame, options = write(bzr_text)
    path = tmp_path / "variant.csv"
    frame.to_csv(path, **options)
    data = zeli.read_csv(path)
    layout = data.layout
    assert (layout.id, layout.activity, layout.left_out) == (id, activity, left_out)
    assert (layout.delimiter, layout.delimiter_detected) == (delimiter, True)
    assert layout.decimal_comma == decimal_comma
    assert (layout.compounds, layout.descriptors) == (163, 167)
    assert f"id: column {id[0]} {id[1]!r} ({id[2]})" in repr(data)
    plain_data, plain_result = plain
    assert data.descriptor_names == plain_data.descriptor_names
    assert (bits(data.descriptors) == bits(plain_data.descriptors)).all()
    result = zeli.compute(data.descriptors, data.activity, 7.0)
    assert bits(result.index) == bits(plain_result.index)


def test_a_header_of_numbers_is_refused_until_header_false(bzr_text, plain, tmp_path):
    path = tmp_path / "savetxt.csv"
    bzr_text.to_csv(path, header=False, index=False)
    with pytest.raises(zeli.DataSetError) as raised:
        zeli.read_csv(path)
    assert raised.value.line == 1 and raised.value.remedies == ("header=False",)
    assert "header=False reads line 1 as a record" in str(raised.value)
    data = zeli.read_csv(path, header=False)
    assert (data.layout.header, data.layout.id.position, data.layout.activity.position) == (False, 1, 2)
    assert bits(zeli.compute(data.descriptors, data.activity, 7.0).index) == bits(plain[1].index)


# Fingerprint bits headed by their numbers: an int is a position, a str a name, even "1".
FINGERPRINT = "CompNo,pIC50,0,1,2,3\n11,7.2,0,1,0,1\n12,6.8,1,1,0,0\n13,6.1,0,0,1,1\n14,5.4,1,0,1,0\n"

# keywords, the activity column (position, name), the descriptors' names, the columns left out
COLUMN_CHOICES = [
    ({"exclude": "1"}, (2, "pIC50"), ["0", "2", "3"], [(4, "1", "given")]),
    ({"exclude": [3]}, (2, "pIC50"), ["1", "2", "3"], [(3, "0", "given")]),
    ({"exclude": ["0", 6]}, (2, "pIC50"), ["1", "2"], [(3, "0", "given"), (6, "3", "given")]),
    ({"activity": "2"}, (5, "2"), ["0", "1", "3"], [(2, "pIC50", "another activity")]),
    ({"activity": 2}, (2, "pIC50"), ["0", "1", "2", "3"], []),
]


@pytest.mark.parametrize("keywords, activity, descriptor_names, left_out", COLUMN_CHOICES,
                         ids=[repr(case[0]) for case in COLUMN_CHOICES])
def test_an_int_is_a_position_and_a_str_a_name(keywords, activity, descriptor_names, left_out, tmp_path):
    path = tmp_path / "fingerprint.csv"
    path.write_text(FINGERPRINT)
    data = zeli.read_csv(path, **keywords)
    assert data.layout.activity[:2] == activity
    assert data.descriptor_names == descriptor_names
    assert [tuple(column) for column in data.layout.left_out] == left_out


def test_a_number_as_text_is_refused_as_a_position_beyond_the_header(tmp_path):
    path = tmp_path / "fingerprint.csv"
    path.write_text(FINGERPRINT)
    with pytest.raises(zeli.SettingError, match=r"^'7' in exclude names no column of the header"):
        zeli.read_csv(path, exclude="7")
    with pytest.raises(zeli.SettingError, match=r"^7 in exclude is beyond the header, which has 6 columns"):
        zeli.read_csv(path, exclude=7)


# name, file text, keywords, the refused setting, its remedies, the message (a regular expression),
# and whether passing the first remedy as worded reads the file
SETTING_ERRORS = [
    ("two activities", "name,id,pIC50,pKi,D1\na,1,7,8,1\nb,2,6,5,2\n", {}, "activity",
     ("activity='pIC50'", "activity='pKi'"),
     r'^activity is not given, and 2 columns are named as activities: column 3 \("pIC50"\), column 4 \("pKi"\); '
     r"choose one \(the others are then left out\): activity='pIC50' chooses column 3 \(\"pIC50\"\); "
     r"activity='pKi' chooses column 4 \(\"pKi\"\)\.$", True),
    ("a name of two columns", "id,pIC50,D,D\n1,7,1,2\n2,6,2,3\n", {"exclude": "D"}, "exclude",
     ("exclude=[3]", "exclude=[4]"), r"^'D' in exclude names 2 columns of the header \(3 and 4\)", True),
    ("an unnamed first column that counts from 5", ",name,pIC50,D1\n5,a,7,1\n6,b,6,2\n", {}, "exclude",
     ("exclude=[1]", "id=1"), r"^exclude is needed for column 1: .*: exclude=\[1\] leaves it out; id=1 takes it", True),
    ("the activity left out", "id,pIC50,D1\n1,7,1\n2,6,2\n", {"activity": "pIC50", "exclude": ["pIC50"]}, "exclude", (),
     r"^'pIC50' in exclude names the activity column, column 2 \(\"pIC50\"\); only descriptor columns", False),
    # ';' would leave this file one column: no remedy is offered that has not been tried.
    ("decimal commas between commas", "id,pIC50,D1\n1,7,1\n", {"delimiter": ",", "decimal_comma": True},
     "decimal_comma", (), r"^decimal_comma=True needs another delimiter than ','\.$", False),
    ("a position beyond the header", "id,pIC50,D1\n1,7,1\n", {"id": 9}, "id", (), r"^id=9 is beyond the header",
     False),
    ("a column counting the records", "name,pIC50,D1,serial\n" + "".join(
        f"c{k},{4 + k % 5 * 0.7:.1f},{k * 37 % 11},{k + 1}\n" for k in range(10)), {}, "exclude",
     ("exclude=['serial']", "descriptor=['serial']"),
     r'^exclude or a confirmation as a descriptor is needed for column 4 \("serial"\): its values are whole '
     r"numbers that rise from record to record", True),
    ("a descriptor that is the activity", "id,pIC50,D1\n1,7,1\n2,6,2\n",
     {"activity": "pIC50", "descriptor": ["D1", "pIC50"]}, "descriptor", (),
     r"^'pIC50' in descriptor names column 2 \(\"pIC50\"\), which is chosen as the activity too", False),
]


@pytest.mark.parametrize("text, keywords, setting, remedies, message, remedy_reads",
                         [case[1:] for case in SETTING_ERRORS], ids=[case[0] for case in SETTING_ERRORS])
def test_setting_errors_are_worded_as_keyword_arguments(text, keywords, setting, remedies, message, remedy_reads,
                                                        tmp_path):
    path = tmp_path / "set.csv"
    path.write_text(text)
    with pytest.raises(zeli.SettingError, match=message) as raised:
        zeli.read_csv(path, **keywords)
    error = raised.value
    assert isinstance(error, ValueError)
    assert (error.setting, error.remedies) == (setting, remedies)
    assert "--" not in str(error)
    if remedy_reads:
        # The remedy as worded is a keyword argument that works.
        remedy = eval(f"dict({remedies[0]})")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", zeli.ZeliWarning)  # a name of two columns is worth one
            zeli.read_csv(path, **{**keywords, **remedy})


# name, file text, keywords, the warning (a regular expression)
FINDINGS = [
    ("the activity among the descriptors", "id,pIC50,D1,copy\n1,7.2,0,7.2\n2,6.8,1,6.8\n3,6.1,0,6.1\n", {},
     r'^descriptor "copy" \(column 4\) equals the activity in every compound: .*; exclude=\[\'copy\'\] leaves it out$'),
    ("the activity under a name of two columns", "id,pIC50,D,D\n1,7.2,0,7.2\n2,6.8,1,6.8\n3,6.1,0,6.1\n", {},
     r"exclude=\[4\] leaves it out$"),
    ("an id twice", "id,pIC50,D1\nA,7.2,0\nA,6.8,1\nB,6.1,2\n", {}, r'1 id occurs more than once: "A"'),
    ("a constant descriptor", "id,pIC50,D1,flat\n1,7.2,0,3\n2,6.8,1,3\n3,6.1,2,3\n", {},
     r'1 descriptor is the same for every compound .*: "flat"'),
]


@pytest.mark.parametrize("text, keywords, warning", [case[1:] for case in FINDINGS], ids=[case[0] for case in FINDINGS])
def test_findings_are_warnings_with_keyword_arguments(text, keywords, warning, tmp_path):
    path = tmp_path / "set.csv"
    path.write_text(text)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        data = zeli.read_csv(path, **keywords)
    said = [str(each.message) for each in caught if each.category is zeli.ZeliWarning]
    assert any(re.search(warning, text) for text in said), said
    assert list(data.findings) == said


def test_compounds_all_at_one_distance_warn():
    with pytest.warns(zeli.ZeliWarning, match="every compound lies at the same mean distance"):
        zeli.compute(np.ones((4, 2)), [7, 6, 5, 4], 5.5)


@pytest.fixture
def read_set(tmp_path, monkeypatch):
    """A data set file in the working folder, its DataSet and a result from its arrays."""
    monkeypatch.chdir(tmp_path)
    path = tmp_path / "set.csv"
    path.write_text("id,pIC50,D1\nA,7.2,0\nB,6.8,1\nC,6.1,5\nD,5.4,2\nE,7.5,3\nF,5.9,4\n")
    data = zeli.read_csv(path)
    return path, data


# How the data set's own file may be named: each must be refused.
SAME_FILE = {
    "as read": lambda path: path,
    "as str": str,
    "as bytes": os.fsencode,
    "relative, with ./": lambda path: "./set.csv",
    "by a symbolic link": lambda path: (os.symlink(path, path.parent / "link.csv"), path.parent / "link.csv")[1],
}


# The arrays as a caller may hand them on: the data set's own, a view, or copies that keep nothing
# of where they came from.
LINEAGE = {
    "whole": lambda values: values,
    "a view": lambda values: values[:4],
    "astype(float)": lambda values: values.astype(float) if values.dtype.kind == "f" else values.copy(),
    "np.array": np.array,
}


@pytest.mark.parametrize("spelling", SAME_FILE)
@pytest.mark.parametrize("lineage", LINEAGE)
def test_write_report_never_replaces_the_data_set(spelling, lineage, read_set):
    path, data = read_set
    before = path.read_bytes()
    handed = LINEAGE[lineage]
    result = zeli.compute(handed(data.descriptors), handed(data.activity), 6.5, ids=handed(data.ids))
    with pytest.raises(ValueError, match="would replace the data set file"):
        result.write_report(SAME_FILE[spelling](path))
    assert path.read_bytes() == before
    result.write_report(path.parent / "report.csv")
    assert (path.parent / "report.csv").read_bytes() == result.report_bytes()


FORMULA_IDS = ["=1+1", "+cmd|' /C calc'!A0", "@SUM(1)", "-1", "+2.5"]


@pytest.mark.parametrize("source", ["file", "arrays"])
def test_write_report_marks_ids_a_spreadsheet_would_run_as_text(source, tmp_path):
    """An id that starts as a formula gets a leading ' (numbers stay as they are); raw_ids=True
    writes the ids as they are, as the command line's --raw-ids does."""
    if source == "file":
        path = tmp_path / "formulas.csv"
        path.write_text("id,pIC50,D1\n" + "".join(f'"{id}",{a},{d}\n' for id, a, d in
                                                  zip(FORMULA_IDS, [7.2, 6.8, 6.1, 5.4, 4.9], [0, 7, 5, 1, 3])))
        data = zeli.read_csv(path)
        result = zeli.compute(data.descriptors, data.activity, 6.0, ids=data.ids)
    else:
        result = zeli.compute(np.array([[0], [7], [5], [1], [3]], dtype=np.float32),
                              np.array([7.2, 6.8, 6.1, 5.4, 4.9], dtype=np.float32), 6.0, ids=FORMULA_IDS)
    result.write_report(tmp_path / "safe.csv")
    result.write_report(tmp_path / "raw.csv", raw_ids=True)

    def first_fields(name):
        return [line.split(",")[0] for line in (tmp_path / name).read_text().splitlines()[1:6]]

    assert first_fields("safe.csv") == ["'=1+1", "'+cmd|' /C calc'!A0", "'@SUM(1)", "-1", "+2.5"]
    assert first_fields("raw.csv") == FORMULA_IDS
    assert list(result.to_frame()["id"]) == FORMULA_IDS


def test_write_report_never_replaces_any_data_set_read(read_set, tmp_path):
    # Arrays of another source altogether: every data set file read in this process is kept.
    path, _ = read_set
    before = path.read_bytes()
    result = zeli.compute(np.arange(12.0).reshape(6, 2), [7.2, 6.8, 6.1, 5.4, 7.5, 5.9], 6.5)
    with pytest.raises(ValueError, match="would replace the data set file"):
        result.write_report(path)
    assert path.read_bytes() == before


@pytest.mark.parametrize("call", ["read_csv", "write_report", "main"])
def test_a_nul_in_a_path_is_refused(call, read_set):
    # The system would take the name cut at the NUL: another file than the one named.
    path, data = read_set
    (path.parent / "set").write_text("id,pIC50,D1\nA,7.2,0\nB,6.8,1\n")
    with pytest.raises(ValueError, match="NUL"):
        if call == "read_csv":
            zeli.read_csv("set\x00.csv")
        elif call == "write_report":
            zeli.compute(data.descriptors, data.activity, 6.5).write_report("report\x00.csv")
        else:
            from zeli.__main__ import main
            main(["set\x00.csv", "-t", "6", "-o", "report\x00.csv"])
    assert not (path.parent / "report").exists()


# name, file text, keywords, a remedy the refusal must offer as worded: each offered remedy, passed
# as worded, reads the file.
REFUSED_ROWS_AND_VALUES = [
    ("a units row", "id,pIC50,MW,logP\n,log units,g/mol,\na,5,300,1\nb,6,200,2\nc,7,250,3\n", {}, "units_row=True"),
    ("a program's error text", "id,pIC50,D1,D2\na,5,1,2\nb,6,Error,3\nc,7,2,4\n", {},
     "na=['Error'], missing='drop-columns'"),
    ("an error text with rows dropped", "id,pIC50,D1,D2\na,5,1,2\nb,6,Err:502,3\nc,7,2,4\nd,8,3,3\n",
     {"missing": "drop-rows"}, "na=['Err:502']"),
    ("a missing activity", "id,pIC50,D1\na,5,1\nb,,3\nc,7,2\nd,8,5\n", {}, "missing='drop-rows'"),
]


@pytest.mark.parametrize("text, keywords, offered", [case[1:] for case in REFUSED_ROWS_AND_VALUES],
                         ids=[case[0] for case in REFUSED_ROWS_AND_VALUES])
def test_refused_rows_and_values_offer_keyword_arguments_that_read(text, keywords, offered, tmp_path):
    path = tmp_path / "rows.csv"
    path.write_text(text)
    with pytest.raises(zeli.DataSetError) as raised:
        zeli.read_csv(path, **keywords)
    assert offered in raised.value.remedies, raised.value.remedies
    assert "--" not in str(raised.value)
    for remedy in raised.value.remedies:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", zeli.ZeliWarning)
            data = zeli.read_csv(path, **{**keywords, **eval(f"dict({remedy})")})
        assert len(data.ids) >= 2


def test_comment_lines_and_a_units_row_are_said(tmp_path):
    path = tmp_path / "said.csv"
    path.write_text("# from a notebook\nid,pIC50,MW\n,log,g/mol\na,5,300\nb,6,200\n")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        data = zeli.read_csv(path, units_row=True)
    said = [str(each.message) for each in caught if each.category is zeli.ZeliWarning]
    assert "skipped 1 comment line above the header (line 1)" in said
    assert any(text.startswith("line 3, under the header, was skipped") for text in said), said
    assert list(data.ids) == ["a", "b"]
    with pytest.raises(zeli.SettingError, match=r"^units_row=True is given, but line 2, under the header"):
        zeli.read_csv(_written(tmp_path, "id,pIC50,MW\na,5,300\nb,6,2\n"), units_row=True)


def _written(tmp_path, text):
    path = tmp_path / "written.csv"
    path.write_text(text)
    return path


@pytest.mark.parametrize("na, error", [("", ValueError), (" NA", ValueError), (["ok", 3], TypeError)])
def test_na_takes_texts_without_blanks_around_them(na, error, tmp_path):
    with pytest.raises(error):
        zeli.read_csv(_written(tmp_path, "id,pIC50,D1\na,5,1\n"), na=na)


def test_na_marks_a_number_too(tmp_path):
    with pytest.warns(zeli.ZeliWarning, match=r'^1 record with missing values dropped: line 3 \("b"\)$'):
        data = zeli.read_csv(_written(tmp_path, "id,pIC50,D1,D2\na,5,1,2\nb,6,-999,3\nc,7,2,4\n"), na="-999",
                             missing="drop-rows")
    assert list(data.ids) == ["a", "c"]
