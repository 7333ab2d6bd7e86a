"""What compute, sweep and read_csv refuse, and what they say; the edge cases they accept."""

import contextlib
import os
import warnings

import numpy as np
import pandas
import pytest

import zeli
from conftest import DataSetFile

ACTIVITY = [7.2, 6.8, 6.1, 5.4, 4.9]


def descriptors(**changes):
    """Five compounds, three descriptors, float32; `changes` maps (row, column) to a value."""
    matrix = np.arange(15, dtype=np.float32).reshape(5, 3) % 7
    for (row, column), value in changes.items():
        matrix[row, column] = value
    return matrix


def with_value(array, place, value, dtype=np.float64):
    array = np.array(array, dtype=dtype)
    array[place] = value
    return array


def frame_with_nan():
    frame = pandas.DataFrame(descriptors(), columns=["MolWt", "TPSA", "Ipc"])
    frame.loc[4, "Ipc"] = np.nan
    return frame


# name, function, arguments, keyword arguments, exception, message (a regular expression)
REFUSED = [
    ("NaN descriptor", zeli.compute, (with_value(descriptors(), (3, 1), np.nan), ACTIVITY, 6), {}, ValueError,
     r"descriptors at row 3, column 1 is nan"),
    ("infinite activity", zeli.compute, (descriptors(), with_value(ACTIVITY, 2, np.inf), 6), {}, ValueError,
     r"activity at row 2 is inf"),
    ("beyond single precision", zeli.compute, (with_value(descriptors(), (1, 2), 1e39), ACTIVITY, 6), {}, ValueError,
     r"row 1, column 2 is 1e\+39, beyond single precision"),
    ("NaN in a frame's column", zeli.compute, (frame_with_nan(), ACTIVITY, 6), {}, ValueError,
     r"row 4, column 2 \('Ipc'\) is nan"),
    ("NaN in a sweep", zeli.sweep, (with_value(descriptors(), (0, 0), np.nan), ACTIVITY), {}, ValueError,
     r"row 0, column 0"),
    ("descriptors 1-D", zeli.compute, ([1.0, 2.0, 3.0], [7, 6, 5], 6), {}, ValueError, r"2-D"),
    ("descriptors 3-D", zeli.compute, (np.zeros((5, 3, 1)), ACTIVITY, 6), {}, ValueError, r"2-D.*\(5, 3, 1\)"),
    ("no compounds", zeli.compute, (np.zeros((0, 3)), [], 6), {}, ValueError, r"at least one compound"),
    ("too many compounds", zeli.compute, (np.zeros((zeli.MAX_COMPOUNDS + 1, 0), np.float32), [], 6), {}, ValueError,
     r"at most 16777216"),
    ("activity too short", zeli.compute, (descriptors(), ACTIVITY[:4], 6), {}, ValueError,
     r"a value per compound \(5\)"),
    ("activity 2-D", zeli.compute, (descriptors(), [ACTIVITY], 6), {}, ValueError, r"activity must be 1-D"),
    ("descriptors of text", zeli.compute, ([["1", "2"]], [7], 6), {}, TypeError, r"descriptors must hold numbers"),
    ("a word among numbers", zeli.compute, (np.array([[1.0, "x"]], dtype=object), [7], 6), {}, TypeError,
     r"descriptors must hold numbers"),
    ("threshold NaN", zeli.compute, (descriptors(), ACTIVITY, np.nan), {}, ValueError, r"finite"),
    ("threshold beyond single precision", zeli.compute, (descriptors(), ACTIVITY, 1e39), {}, ValueError,
     r"beyond single precision"),
    ("threshold as text", zeli.compute, (descriptors(), ACTIVITY, "6.5"), {}, TypeError, r"must be a number"),
    ("ids too few", zeli.compute, (descriptors(), ACTIVITY, 6), {"ids": ["a", "b"]}, ValueError,
     r"one id per compound \(5\)"),
    ("ids mixed", zeli.compute, (descriptors(), ACTIVITY, 6), {"ids": ["a", 2, "c", "d", "e"]}, TypeError,
     r"all strings or all numbers"),
    ("id NaN", zeli.compute, (descriptors(), ACTIVITY, 6), {"ids": [1, 2, float("nan"), 4, 5]}, ValueError,
     r"ids at row 2 is nan"),
    ("one string as ids", zeli.compute, (descriptors(), ACTIVITY, 6), {"ids": "abcde"}, TypeError, r"single string"),
    ("threads 0", zeli.compute, (descriptors(), ACTIVITY, 6), {"threads": 0}, ValueError, r"1 or more"),
    ("a NaN threshold in a sweep", zeli.sweep, (descriptors(), ACTIVITY, [6, np.nan]), {}, ValueError, r"finite"),
    ("one number as thresholds", zeli.sweep, (descriptors(), ACTIVITY, 6.5), {}, TypeError, r"sequence"),
    ("a lone surrogate in an id", zeli.compute, (descriptors(), ACTIVITY, 6), {"ids": ["a", "\udcff", "c", "d", "e"]},
     ValueError, r"^the id '\\udcff' holds '\\udcff', a lone surrogate"),
    ("a lone surrogate in a frame's column label", zeli.compute,
     (pandas.DataFrame(descriptors(), columns=["MolWt", "\ud800x", "Ipc"]), ACTIVITY, 6), {}, ValueError,
     r"^the column label '\\ud800x' holds '\\ud800', a lone surrogate"),
    # Descriptors near 3.4e38 overflow the distances: an error naming them, never an index.
    ("distances beyond single precision", zeli.compute,
     (with_value(with_value(descriptors(), (0, 1), 3.4e38), (1, 1), -3.4e38), ACTIVITY, 6), {}, ValueError,
     r"beyond single precision.*rescale.*descriptors\[:, 1\] \(values up to 3\.4e\+38\), descriptors\[:, 0\]"),
    ("distances beyond single precision in a frame", zeli.sweep,
     (pandas.DataFrame(with_value(descriptors(), (2, 2), -3.4e38), columns=["MolWt", "TPSA", "Ipc"]).assign(
         Big=[3.4e38, 0, 0, 0, 0]), ACTIVITY), {}, ValueError,
     r"beyond single precision.*'Ipc' \(values up to 3\.4e\+38\), 'Big' \(values up to 3\.4e\+38\), 'MolWt'"),
]


@pytest.mark.parametrize("function, arguments, options, error, message", [case[1:] for case in REFUSED],
                         ids=[case[0] for case in REFUSED])
def test_refused(function, arguments, options, error, message):
    with pytest.raises(error, match=message):
        function(*arguments, **options)


# Data sets at the edge of what the program computes: each gives the dialogue's report.
EDGES = [
    ("one compound", "CompNo,p,D1\n5,7,1\n", 6),
    ("two compounds", "CompNo,p,D1,D2\n5,7,1,2\n6,5,3,4\n", 6),
    ("no descriptors", "CompNo,p\n1,7\n2,6\n3,5\n", 6),
    ("every compound alike", "CompNo,p,D1\n1,7,2\n2,6,2\n3,5,2\n4,4,2\n", 5.5),
]


@pytest.mark.parametrize("text, threshold", [case[1:] for case in EDGES], ids=[case[0] for case in EDGES])
def test_edge_data_sets_give_the_dialogues_report(text, threshold, program, tmp_path):
    (tmp_path / "edge.csv").write_text(text)
    data = DataSetFile(tmp_path / "edge.csv", threshold)
    expected = program.dialogue_report(data, tmp_path / "dialogue")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", zeli.ZeliWarning)  # classes of one compound, or empty
        result = zeli.compute(data.descriptors, data.activity, threshold, ids=[float(id) for id in data.ids])
    assert result.report_bytes() == expected


def test_an_empty_class_warns_and_gives_nan():
    with pytest.warns(zeli.ZeliWarning, match="class H is empty at threshold 9"):
        result = zeli.compute(descriptors(), ACTIVITY, 9)
    assert np.isnan(result.index) and result.actives == 0.0 and result.less_actives == 5.0


def test_ids_that_single_precision_merges_warn():
    ids = [135398590, 135398600, 1, 2, 3]
    with pytest.warns(zeli.ZeliWarning, match="2 compounds have a compound number that another compound"):
        result = zeli.compute(descriptors(), ACTIVITY, 6, ids=ids)
    assert result.ids.dtype == np.float32 and result.ids[0] == result.ids[1] == 135398592.0
    text = zeli.compute(descriptors(), ACTIVITY, 6, ids=[str(id) for id in ids])
    assert text.report_bytes().splitlines()[1].startswith(b"135398590,")


def test_results_arrays_are_read_only():
    result = zeli.compute(descriptors(), ACTIVITY, 6)
    with pytest.raises(ValueError, match="read-only"):
        result.distance_sum[0] = 1.0


FIVE = "CompNo,pIC50,D1\n101,7.2,0\n102,6.8,7\n103,6.1,5\n104,5.4,1\n105,4.9,3\n"

# The reader's options, each beside the same command line: the data set and its report must agree.
# name, file text, read_csv keywords, the command line's options, the warning read_csv gives
READER_OPTIONS = [
    ("defaults", FIVE, {}, [], None),
    ("pandas export", ',id,d1,pIC50\n0,CHEMBL25,0,7.2\n1,CHEMBL31,7,6.8\n2,"CHEMBL,9",5,6.1\n3,CHEMBL4,1,5.4\n'
     '4,CHEMBL5,3,4.9\n', {"id": "id", "activity": "pIC50", "exclude": 1},
     ["--id", "id", "--activity", "pIC50", "--exclude", "1"], None),
    ("tabs", FIVE.replace(",", "\t"), {"delimiter": "\t"}, ["--delimiter", "tab"], None),
    ("decimal commas", FIVE.replace(",", ";").replace(".", ","), {"decimal_comma": True}, ["--decimal-comma"], None),
    ("drop columns", "id,pIC50,D1,Ipc\n101,7.2,0,NA\n102,6.8,7,\n103,6.1,5,nan\n104,5.4,1,2\n105,4.9,3,1\n",
     {"missing": "drop-columns"}, ["--missing", "drop-columns"], r'1 descriptor column with missing values dropped: "Ipc"'),
    ("drop rows", "id,pIC50,D1,D2\n101,7.2,0,1\n102,6.8,7,1\n103,6.1,5,NA\n104,5.4,1,1\n105,4.9,3,1\n106,5,8,\n",
     {"missing": "drop-rows"}, ["--missing", "drop-rows"],
     r'2 records with missing values dropped: line 4 \("103"\), line 7 \("106"\)'),
    ("columns by number", "a,b,c,d\n1,0,7.2,x\n2,7,6.8,y\n3,5,6.1,z\n4,1,5.4,w\n5,2,4.9,v\n",
     {"activity": 3, "exclude": [4]},
     ["--activity", "3", "--exclude", "4"], None),
]


@pytest.mark.parametrize("text, keywords, options, warning", [case[1:] for case in READER_OPTIONS],
                         ids=[case[0] for case in READER_OPTIONS])
def test_read_csv_reads_as_the_command_line(text, keywords, options, warning, program, tmp_path):
    path = tmp_path / "set.csv"
    path.write_text(text)
    with pytest.warns(zeli.ZeliWarning, match=warning) if warning else contextlib.nullcontext():
        data = zeli.read_csv(path, **keywords)
    expected = program.json(path, "-t", "6", *options)
    assert list(data.ids) == [row["id"] for row in expected["rows"]]
    assert data.descriptor_names == expected["descriptor_columns"]
    assert (data.id_column, data.activity_column) == (expected["id_column"], expected["activity_column"])
    assert list(data.dropped.columns) == expected["dropped"]["columns"]
    assert [tuple(row) for row in data.dropped.rows] == [(row["line"], row["id"]) for row in expected["dropped"]["rows"]]
    assert data.descriptors.dtype == np.float32 and data.descriptors.flags.c_contiguous
    assert data.descriptors.shape == (len(data.ids), len(data.descriptor_names))
    result = zeli.compute(data.descriptors, data.activity, 6, ids=data.ids)
    assert result.report_bytes() == program.command_line(path, "-t", "6", "-o", "-", "-q", *options)


# name, file text, the first error's attributes, how many errors are listed. Text in the first
# record would make a column of text (left out), so the faults stand in later records.
MALFORMED = [
    ("not a number", "id,p,D1,D2\n1,7,1,1\n2,6,abc,1\n",
     {"line": 3, "field": 3, "column": "D1", "found": '"abc"', "expected": "a number"}, 1),
    ("a record too short", "id,p,D1\n1,7,1\n2,6\n",
     {"line": 3, "field": 0, "column": "", "found": "2 fields", "expected": "3 as in the header"}, 1),
    ("a missing value", "id,p,D1\n1,7,NA\n2,6,1\n",
     {"line": 2, "field": 3, "column": "D1", "found": '"NA"', "expected": "a number"}, 1),
    ("an empty file", "", {"line": 1, "field": 0, "found": "the end of the file"}, 1),
    ("three fields", "id,p,D1,D2\n1,7,1,1\n2,6,abc,x\n3,5,1,y\n", {"line": 3, "field": 3, "found": '"abc"'}, 3),
]


def place_of(error):
    """The message's first line, as the attributes give it."""
    place = f'zeli: error in data set file "{error.file}"'
    if error.line:
        place += f", line {error.line}"
    if error.field:
        place += f", field {error.field}" + (f" ({error.column})" if error.column else "")
    return place + f": found {error.found}, expected {error.expected}."


@pytest.mark.parametrize("text, attributes, count", [case[1:] for case in MALFORMED], ids=[case[0] for case in MALFORMED])
def test_data_set_error_says_where_and_what(text, attributes, count, tmp_path):
    path = tmp_path / "bad.csv"
    path.write_text(text)
    with pytest.raises(zeli.DataSetError) as raised:
        zeli.read_csv(path)
    error = raised.value
    assert isinstance(error, ValueError)
    assert error.file == str(path)
    for name, value in attributes.items():
        assert getattr(error, name) == value, name
    assert len(error.errors) == count and error.errors[0].line == error.line
    message = str(error)
    assert message.startswith(f'zeli: error in data set file "{path}", line {error.line}')
    assert "--" not in message, "the command line's options, where keyword arguments are meant"
    assert message.splitlines()[0] == place_of(error)


def test_remedies_are_keyword_arguments(tmp_path):
    path = tmp_path / "bad.csv"
    path.write_text("id,p,D1\n1,7,NA\n2,6,1\n")
    with pytest.raises(zeli.DataSetError) as raised:
        zeli.read_csv(path)
    assert raised.value.remedies == ("missing='drop-columns'", "missing='drop-rows'")
    assert raised.value.hint == "Missing values are refused unless told otherwise."
    assert str(raised.value).splitlines()[1] == (
        "Missing values are refused unless told otherwise: missing='drop-columns' leaves out each descriptor column "
        "with one; missing='drop-rows' leaves out each compound with one.")


@pytest.mark.parametrize("keywords, error, message", [
    ({"id": "nope"}, zeli.SettingError, r"^id='nope' names no column"),
    ({"delimiter": "ab"}, ValueError, r"delimiter takes"),
    ({"missing": "skip"}, ValueError, r"missing takes"),
    ({"id": 0}, ValueError, r"1-based"),
    ({"activity": 2.5}, TypeError, r"header name"),
    ({"id": "\udcff"}, ValueError, r"^id '\\udcff' holds '\\udcff', a lone surrogate"),
    ({"exclude": ["D1", "\ud800"]}, ValueError, r"^exclude '\\ud800' holds"),
    ({"na": "\udcff"}, ValueError, r"^na '\\udcff' holds"),
], ids=["unknown column", "two-character delimiter", "unknown policy", "column 0", "column as a float",
        "a lone surrogate in a column name", "a lone surrogate in a column left out", "a lone surrogate in a mark"])
def test_read_csv_refuses_options(keywords, error, message, tmp_path):
    path = tmp_path / "five.csv"
    path.write_text(FIVE)
    with pytest.raises(error, match=message):
        zeli.read_csv(path, **keywords)


def test_a_path_with_a_lone_surrogate(tmp_path):
    """A surrogate that os.fsdecode made of a byte that is not UTF-8 is that byte's file; any other
    lone surrogate names no file, and is refused naming the argument, not with a signature dump."""
    with pytest.raises(FileNotFoundError):
        zeli.read_csv(str(tmp_path) + "/\udcff.csv")
    with pytest.raises(ValueError, match=r"^path '.*\\ud800\.csv' holds '\\ud800', a lone surrogate"):
        zeli.read_csv(str(tmp_path) + "/\ud800.csv")
    result = zeli.compute(descriptors(), ACTIVITY, 6, ids=["a", "b", "c", "d", "e"])
    with pytest.raises(ValueError, match=r"^path '.*' holds '\\ud800'"):
        result.write_report(str(tmp_path) + "/\ud800.csv")
    result.write_report(str(tmp_path) + "/\udcff.csv")
    assert (tmp_path / os.fsdecode(b"\xff.csv")).read_bytes() == result.report_bytes()


def test_read_csv_refuses_what_is_no_file(tmp_path):
    with pytest.raises(FileNotFoundError):
        zeli.read_csv(tmp_path / "absent.csv")
    with pytest.raises(OSError, match="it is a folder, not a file"):
        zeli.read_csv(tmp_path)
