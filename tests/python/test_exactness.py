"""The module gives the program's results bit for bit: its report, every array, every sweep row."""

import warnings

import numpy as np
import pandas
import pytest

import zeli
from conftest import GOLDEN

DATA_SETS = ["bzr", "ties"]


def as_float32(data):
    return data.descriptors.astype(np.float32), data.activity.astype(np.float32)


# The ways a caller hands over the same compounds: each must give the same bits.
INPUTS = {
    "float32": as_float32,
    "float64": lambda data: (data.descriptors, data.activity),
    "float32 Fortran order": lambda data: (np.asfortranarray(data.descriptors.astype(np.float32)),
                                           data.activity.astype(np.float32)),
    "pandas frame": lambda data: (pandas.DataFrame(data.descriptors), pandas.Series(data.activity)),
    "lists": lambda data: (data.descriptors.tolist(), data.activity.tolist()),
    "read_csv": lambda data: (lambda read: (read.descriptors, read.activity))(read_quietly(data.path)),
}


def read_quietly(path):
    # The ties' constant descriptor is worth a warning, but not to these tests.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", zeli.ZeliWarning)
        return zeli.read_csv(path)


def bits(values):
    return np.asarray(values, dtype=np.float32).view(np.uint32)


def assert_same_floats(actual, expected, what):
    """Equal bits, or NaN on both sides (a NaN's sign and payload are not defined)."""
    actual = np.atleast_1d(np.asarray(actual, dtype=np.float32))
    expected = np.atleast_1d(np.asarray(expected, dtype=np.float32))
    assert actual.shape == expected.shape, what
    same = (bits(actual) == bits(expected)) | (np.isnan(actual) & np.isnan(expected))
    assert same.all(), f"{what}: first difference at {np.flatnonzero(~same)[:5]}"


def assert_same_doubles(actual, expected, what):
    """Equal float64 bits, or NaN on both sides."""
    actual, expected = np.float64(actual), np.float64(expected)
    assert actual.view(np.uint64) == expected.view(np.uint64) or (np.isnan(actual) and np.isnan(expected)), what


def compute_quietly(*arguments, **options):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", zeli.ZeliWarning)
        return zeli.compute(*arguments, **options)


@pytest.fixture(scope="session")
def dialogue_reports(data_sets, program, tmp_path_factory):
    return {name: program.dialogue_report(data, tmp_path_factory.mktemp(name)) for name, data in data_sets.items()}


def numeric_ids(data):
    return [float(id) for id in data.ids]


@pytest.mark.parametrize("form", INPUTS)
@pytest.mark.parametrize("name", DATA_SETS)
def test_report_is_the_dialogues(name, form, data_sets, dialogue_reports, tmp_path):
    data = data_sets[name]
    descriptors, activity = INPUTS[form](data)
    # A frame's column names let zeli name the ties' constant descriptor, as read_csv does.
    result = compute_quietly(descriptors, activity, data.threshold, ids=numeric_ids(data))
    result.write_report(tmp_path / "report.csv")
    assert (tmp_path / "report.csv").read_bytes() == dialogue_reports[name]


def test_the_dialogues_report_of_bzr_is_the_golden_one(dialogue_reports):
    # Ties the program run by these tests to the report checked once by hand.
    assert dialogue_reports["bzr"] == (GOLDEN / "bzr_report.csv").read_bytes()


@pytest.mark.parametrize("threads", [None, 1, 2, 3])
def test_every_thread_count_gives_the_golden_report(threads, data_sets):
    data = data_sets["bzr"]
    result = zeli.compute(*as_float32(data), data.threshold, threads=threads)  # ids 1 ... n, as bzr.csv's
    assert result.report_bytes() == (GOLDEN / "bzr_report.csv").read_bytes()


@pytest.mark.parametrize("form", ["float32", "float64", "read_csv"])
@pytest.mark.parametrize("name", DATA_SETS)
def test_every_array_is_the_programs(name, form, data_sets, program):
    data = data_sets[name]
    expected = program.json(data.path, "-t", f"{data.threshold:g}")
    result = zeli.compute(*INPUTS[form](data), data.threshold, ids=data.ids)
    rows = expected["rows"]
    for array in ("distance_sum", "mean_distance", "norm_mean_distance", "activity"):
        assert getattr(result, array).dtype == np.float32
        assert_same_floats(getattr(result, array), [row[array] for row in rows], array)
    assert list(result.classes) == [row["class"] for row in rows]
    assert result.neighbour.dtype == np.int64
    assert list(result.ids[result.neighbour]) == [row["neighbour"] for row in rows]
    assert list(result.ids) == [row["id"] for row in rows]
    summary = expected["thresholds"][0]
    assert_same_floats(result.index, summary["index"], "index")
    assert (result.actives, result.less_actives, result.true_positives, result.true_negatives) == (
        summary["actives"], summary["less_actives"], summary["true_positives"], summary["true_negatives"])
    assert type(result.index) is float
    # Counts are whole numbers, usable as indices and slice bounds.
    assert all(type(value) is int for value in (result.actives, result.less_actives,
                                                result.true_positives, result.true_negatives))


@pytest.mark.parametrize("name", DATA_SETS)
def test_text_ids_give_the_command_lines_report(name, data_sets, program, tmp_path):
    data = data_sets[name]
    expected = program.command_line(data.path, "-t", f"{data.threshold:g}", "-o", "-", "-q")
    result = zeli.compute(*as_float32(data), data.threshold, ids=data.ids)
    result.write_report(tmp_path / "report.csv")
    assert (tmp_path / "report.csv").read_bytes() == expected


def test_text_ids_are_quoted_where_they_hold_a_comma_or_a_quote(tmp_path):
    result = zeli.compute([[0.0], [7.0], [5.0], [1.0]], [7.2, 6.8, 6.1, 5.4], 6.5,
                          ids=["CHEMBL,9", 'say "x"', "plain", "CHEMBL4"])
    lines = result.report_bytes().decode().splitlines()
    assert lines[1].startswith('"CHEMBL,9",') and lines[2].startswith('"say ""x""",')
    assert lines[3].startswith("plain,")


@pytest.mark.parametrize("name", DATA_SETS)
def test_sweep_of_every_activity_is_compute_at_each(name, data_sets, program):
    data = data_sets[name]
    descriptors, activity = as_float32(data)
    swept = zeli.sweep(descriptors, activity)
    assert_same_floats(swept.threshold, np.unique(activity), "thresholds: each distinct activity, ascending")
    for k, threshold in enumerate(swept.threshold):
        single = compute_quietly(descriptors, activity, threshold)
        assert_same_floats(swept.index[k], single.index, f"index at {threshold}")
        assert (swept.actives[k], swept.less_actives[k], swept.true_positives[k], swept.true_negatives[k]) == (
            single.actives, single.less_actives, single.true_positives, single.true_negatives)
        assert_same_floats(swept.space_agreement[k], single.space_agreement, f"space_agreement at {threshold}")
        assert (swept.space_true_positives[k], swept.space_true_negatives[k]) == (
            single.space_true_positives, single.space_true_negatives)
        for name in ("chance_mean", "chance_sd", "space_chance_mean", "space_chance_sd"):
            assert_same_doubles(getattr(swept, name)[k], getattr(single, name), f"{name} at {threshold}")
    expected = program.json(data.path, "--sweep")["thresholds"]
    assert_same_floats(swept.threshold, [row["threshold"] for row in expected], "the program's thresholds")
    assert_same_floats(swept.index, [np.nan if row["index"] is None else row["index"] for row in expected],
                       "the program's indices")


def test_sweep_keeps_the_thresholds_in_the_order_given(data_sets):
    data = data_sets["bzr"]
    descriptors, activity = as_float32(data)
    thresholds = [7.5, 2, 100, 7]  # 2: every compound in H; 100: class H empty, the index NaN
    swept = zeli.sweep(descriptors, activity, thresholds)
    assert_same_floats(swept.threshold, thresholds, "thresholds")
    for k, threshold in enumerate(thresholds):
        single = compute_quietly(descriptors, activity, threshold)
        assert_same_floats(swept.index[k], single.index, f"index at {threshold}")
        assert (swept.actives[k], swept.true_positives[k]) == (single.actives, single.true_positives)
    assert np.isnan(swept.index[2]) and swept.actives[2] == 0
    frame = swept.to_frame()
    assert list(frame.columns) == ["threshold", "actives", "less_actives", "true_positives", "true_negatives",
                                   "index", "space_agreement", "space_true_positives", "space_true_negatives",
                                   "chance_mean", "chance_sd", "space_chance_mean", "space_chance_sd"]
    assert frame["actives"].tolist() == swept.actives.tolist()


def test_result_frame_holds_every_array(data_sets):
    data = data_sets["ties"]
    result = zeli.compute(*as_float32(data), data.threshold, ids=data.ids)
    frame = result.to_frame()
    assert list(frame.columns) == ["id", "distance_sum", "mean_distance", "norm_mean_distance", "activity", "class",
                                   "neighbour", "neighbour_id", "Nearest_In_Descriptor_Space",
                                   "Descriptor_Space_Distance"]
    assert_same_floats(frame["norm_mean_distance"].to_numpy(), result.norm_mean_distance, "norm_mean_distance")
    assert frame["neighbour_id"].tolist() == [data.ids[k] for k in result.neighbour]
    assert frame["class"].tolist() == result.classes.tolist()


def test_threshold_is_taken_in_single_precision(data_sets):
    # 7.000000001 rounds to 7.0f: the compounds at exactly 7 stay in H, as the program reads it.
    data = data_sets["bzr"]
    near = zeli.compute(*as_float32(data), 7.000000001)
    assert near.threshold == 7.0 and near.report_bytes() == (GOLDEN / "bzr_report.csv").read_bytes()
