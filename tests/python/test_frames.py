"""pandas the pandas way: rows matched by label, a frame's columns chosen by name or position, the
index as ids, results typed as pandas code uses them."""

import warnings

import numpy as np
import pandas
import pytest

import zeli

N = 40


@pytest.fixture
def frame():
    """Forty compounds labelled CHEMBL0 ...: a SMILES column of text, three float64 descriptors
    and pIC50 values that single precision does not hold exactly (7.77, ...)."""
    random = np.random.default_rng(7)
    labels = [f"CHEMBL{k}" for k in range(N)]
    frame = pandas.DataFrame(random.normal(size=(N, 3)) * [1.0, 10.0, 100.0], columns=["MolWt", "TPSA", "LogP"],
                             index=labels)
    frame.insert(0, "smiles", ["C" * (k + 1) for k in range(N)])
    frame["pIC50"] = np.round(random.uniform(4.5, 9.5, N), 2)
    return frame


def descriptors_and_activity(frame):
    return frame[["MolWt", "TPSA", "LogP"]], frame["pIC50"]


def same_result(first, second):
    return (np.float32(first.index).tobytes() == np.float32(second.index).tobytes()
            and (first.actives, first.true_positives, first.true_negatives) ==
            (second.actives, second.true_positives, second.true_negatives)
            and (first.norm_mean_distance == second.norm_mean_distance).all())


# ---- Labels, not positions ----

@pytest.mark.parametrize("reorder", [
    lambda series: series.sort_values(),
    lambda series: series.iloc[::-1],
    lambda series: series.sample(frac=1.0, random_state=3),
], ids=["sorted by value", "reversed", "shuffled"])
def test_a_series_in_another_order_is_matched_by_label(frame, reorder):
    descriptors, activity = descriptors_and_activity(frame)
    expected = zeli.compute(descriptors, activity.to_numpy(), 7)
    assert same_result(zeli.compute(descriptors, reorder(activity), 7), expected)


def test_ids_in_another_order_are_matched_by_label(frame):
    descriptors, activity = descriptors_and_activity(frame)
    names = pandas.Series([f"name {label}" for label in frame.index], index=frame.index)
    result = zeli.compute(descriptors, activity, 7, ids=names.iloc[::-1])
    assert list(result.ids) == list(names)


@pytest.mark.parametrize("change, message", [
    (lambda series: series.iloc[:-2], r"2 of the descriptors' labels are not in activity's index \('CHEMBL38', "
                                      r"'CHEMBL39'\)"),
    (lambda series: series.rename(index={"CHEMBL5": "CHEMBL-5"}),
     r"not in activity's index \('CHEMBL5'\).*labels are not among the descriptors' \('CHEMBL-5'\)"),
    (lambda series: series.reset_index(drop=True), r"40 of the descriptors' labels .*'CHEMBL0', 'CHEMBL1', "
                                                   r"'CHEMBL2' and 37 more"),
    (lambda series: series.rename(index={"CHEMBL5": "CHEMBL6"}), r"activity's index has labels that repeat "
                                                                 r"\('CHEMBL6'\)"),
], ids=["rows missing", "a label renamed", "positions against labels", "a repeated label"])
def test_labels_that_do_not_match_are_refused(frame, change, message):
    descriptors, activity = descriptors_and_activity(frame)
    with pytest.raises(ValueError, match=message):
        zeli.compute(descriptors, change(activity), 7)
    with pytest.raises(ValueError, match=message):
        zeli.sweep(descriptors, change(activity))


def test_values_without_labels_are_taken_in_order(frame):
    descriptors, activity = descriptors_and_activity(frame)
    by_label = zeli.compute(descriptors, activity, 7)
    assert same_result(zeli.compute(descriptors, activity.to_numpy(), 7), by_label)
    assert same_result(zeli.compute(descriptors.to_numpy(), activity.reset_index(drop=True), 7), by_label)


@pytest.mark.parametrize("labelled", ["activity", "ids"])
def test_labels_with_nothing_to_match_them_are_refused(frame, labelled):
    descriptors, activity = descriptors_and_activity(frame)
    ids = activity.index.to_series() if labelled == "ids" else None
    activity = activity.sort_index() if labelled == "activity" else activity.to_numpy()
    with pytest.raises(ValueError, match=rf"{labelled} is a Series whose index labels its rows \('CHEMBL0', "
                                         r".*no labels to match them with"):
        zeli.compute(descriptors.to_numpy(), activity, 7, ids=ids)


@pytest.mark.parametrize("index, ids", [
    (lambda frame: frame.index, lambda frame: list(frame.index)),
    (lambda frame: pandas.RangeIndex(N), lambda frame: list(np.arange(1, N + 1, dtype=np.float32))),
    (lambda frame: pandas.RangeIndex(1, N + 1), lambda frame: list(np.arange(1, N + 1, dtype=np.float32))),
    (lambda frame: pandas.Index(np.arange(100, 100 + N)), lambda frame: list(np.arange(100, 100 + N, dtype=np.float32))),
], ids=["labels", "0 ... n-1 counts the rows", "1 ... n labels", "numbers"])
def test_the_index_gives_the_ids_unless_it_only_counts_the_rows(frame, index, ids):
    descriptors, activity = descriptors_and_activity(frame)
    descriptors, activity = descriptors.set_axis(index(frame)), activity.set_axis(index(frame))
    result = zeli.compute(descriptors, activity, 7)
    assert list(result.ids) == ids(frame)
    assert list(result.to_frame().index) == list(descriptors.index)


# ---- A frame and its columns ----

def test_a_frame_by_column_name_is_the_arrays_result(frame):
    descriptors, activity = descriptors_and_activity(frame)
    expected = zeli.compute(descriptors, activity, 7)
    result = zeli.compute(frame, activity="pIC50", threshold=7)
    assert same_result(result, expected)
    assert result.layout.activity == zeli.Column(5, "pIC50", "given")
    assert result.layout.left_out == (zeli.Column(1, "smiles", "text"),)
    assert result.layout.descriptors == ("MolWt", "TPSA", "LogP")
    assert result.layout.id.reason == "index"
    assert list(result.ids) == list(frame.index)
    assert "left out: column 1 'smiles' (text)" in repr(result)
    assert result.activity_name == "pIC50"


@pytest.mark.parametrize("options, id_column, left_out, descriptors", [
    ({"activity": 5}, zeli.Column(0, "", "index"), ["smiles"], ["MolWt", "TPSA", "LogP"]),
    ({"activity": None}, zeli.Column(0, "", "index"), ["smiles"], ["MolWt", "TPSA", "LogP"]),
    ({"activity": "pIC50", "exclude": ["TPSA"]}, zeli.Column(0, "", "index"), ["smiles", "TPSA"], ["MolWt", "LogP"]),
    ({"activity": "pIC50", "exclude": 3}, zeli.Column(0, "", "index"), ["smiles", "TPSA"], ["MolWt", "LogP"]),
    ({"activity": "pIC50", "id": "MolWt"}, zeli.Column(2, "MolWt", "given"), ["smiles"], ["TPSA", "LogP"]),
], ids=["activity by position", "activity by its name", "excluded by name", "excluded by position", "id given"])
def test_columns_are_chosen_as_read_csv_chooses_them(frame, options, id_column, left_out, descriptors):
    result = zeli.compute(frame, threshold=7, **options)
    assert result.layout.id == id_column
    assert [column.name for column in result.layout.left_out] == left_out
    assert list(result.layout.descriptors) == descriptors


@pytest.mark.parametrize("index, reason, ids", [
    (None, "first text column", lambda frame: list(frame["smiles"])),
    ("drop smiles", "numbered", lambda frame: list(np.arange(1, N + 1, dtype=np.float32))),
], ids=["text column", "numbers only"])
def test_without_labels_the_first_text_column_is_the_id(frame, index, reason, ids):
    plain = frame.reset_index(drop=True)
    if index == "drop smiles":
        plain = plain.drop(columns="smiles")
    result = zeli.compute(plain, activity="pIC50", threshold=7)
    assert result.layout.id.reason == reason
    assert list(result.ids) == ids(frame)
    assert result.layout.descriptors == ("MolWt", "TPSA", "LogP")


@pytest.mark.parametrize("options, error, message", [
    ({"activity": "pic50"}, zeli.SettingError, r"activity='pic50' names no column of the frame.*\"pIC50\" is one"),
    ({"activity": 9}, zeli.SettingError, r"activity=9 is beyond the frame's columns"),
    ({"activity": "pIC50", "id": "pIC50"}, zeli.SettingError, r"the id and the activity are two different columns"),
    ({"activity": "pIC50", "exclude": ["nope"]}, zeli.SettingError, r"'nope' in exclude names no column"),
    ({"activity": 0}, ValueError, r"1-based"),
    ({"activity": 2.0}, TypeError, r"activity must be 1-D|must hold numbers|not of shape"),
], ids=["name in other case", "position beyond", "id is the activity", "excluded unknown", "position 0",
        "a float is no column"])
def test_columns_that_name_nothing_are_refused(frame, options, error, message):
    with pytest.raises(error, match=message):
        zeli.compute(frame, threshold=7, **options)


def test_two_activity_names_are_refused_with_both_remedies(frame):
    with pytest.raises(zeli.SettingError) as refused:
        zeli.compute(frame.assign(pKi=frame["pIC50"] - 1), activity=None, threshold=7)
    assert refused.value.remedies == ("activity='pIC50'", "activity='pKi'")


def test_column_choices_need_a_frame(frame):
    with pytest.raises(TypeError, match="names a column of a pandas DataFrame"):
        zeli.compute(frame.to_numpy(), activity="pIC50", threshold=7)
    with pytest.raises(TypeError, match="id= and exclude= choose columns"):
        zeli.compute(*descriptors_and_activity(frame), 7, exclude=["TPSA"])


def test_the_activity_among_the_descriptors_warns_naming_it(frame):
    numbers = frame.select_dtypes("number")
    with pytest.warns(zeli.ZeliWarning, match=r"descriptor \"pIC50\" \(column 4\) equals the activity in every "
                                              r"compound.*descriptors.drop\(columns=\['pIC50'\]\) leaves it out"):
        zeli.compute(numbers, frame["pIC50"], 7)
    # A frame's column that follows its activity leaves as a file's does, and the layout says why.
    with warnings.catch_warnings():
        warnings.simplefilter("error", zeli.ZeliWarning)
        result = zeli.compute(frame.assign(copy=frame["pIC50"]), activity="pIC50", threshold=7)
    assert zeli.Column(6, "copy", "follows the activity") in result.layout.left_out


def test_a_text_column_among_descriptors_is_named(frame):
    with pytest.raises(TypeError, match=r"column 'smiles' \(column 1\) holds text, such as 'C' in row 0 "
                                        r"\(label 'CHEMBL0'\)"):
        zeli.compute(frame.drop(columns="pIC50"), frame["pIC50"], 7)


@pytest.mark.parametrize("form", ["values apart", "frame"])
def test_a_nan_names_its_column_and_row_label(frame, form):
    frame.loc["CHEMBL3", "TPSA"] = np.nan
    with pytest.raises(ValueError, match=r"row 3 \(label 'CHEMBL3'\), column 1 \('TPSA'\) is nan"):
        if form == "frame":
            zeli.compute(frame, activity="pIC50", threshold=7)
        else:
            zeli.compute(*descriptors_and_activity(frame), 7)


# ---- Results as pandas code uses them ----

def test_counts_are_ints(frame):
    result = zeli.compute(frame, activity="pIC50", threshold=7)
    counts = (result.actives, result.less_actives, result.true_positives, result.true_negatives)
    assert all(type(count) is int for count in counts)
    assert len(frame.iloc[:result.actives]) == result.actives
    assert result.to_frame()["neighbour"].dtype == np.int64
    assert all(zeli.sweep(frame, activity="pIC50").to_frame()[column].dtype == np.int64
               for column in ("actives", "less_actives", "true_positives", "true_negatives"))


@pytest.mark.parametrize("dtype", [np.float64, np.float32])
def test_sweep_thresholds_are_the_frames_own_values(frame, dtype):
    frame["pIC50"] = frame["pIC50"].astype(dtype)
    sweep = zeli.sweep(frame, activity="pIC50")
    assert sweep.threshold.dtype == dtype
    assert frame["pIC50"].isin(sweep.threshold).all()
    assert sorted(set(frame["pIC50"])) == list(sweep.threshold)
    for row in sweep.to_frame().itertuples():
        # Each row is compute() at that threshold, and counts the rows at or above it.
        assert row.actives == (frame["pIC50"] >= row.threshold).sum()


def test_values_one_in_single_precision_warn_and_stand_for_each_other(frame):
    frame.loc["CHEMBL0", "pIC50"] = 7.77
    frame.loc["CHEMBL1", "pIC50"] = 7.77 + 1e-9
    with pytest.warns(zeli.ZeliWarning, match=r"1 thresholds stand for activities that are one value in single "
                                              r"precision \(7.77 and 7.770000001\)"):
        sweep = zeli.sweep(frame, activity="pIC50")
    assert 7.77 in sweep.threshold and 7.77 + 1e-9 not in sweep.threshold


def test_given_thresholds_are_kept_as_given(frame):
    sweep = zeli.sweep(frame, activity="pIC50", thresholds=[7.77, 6, 8.1])
    assert sweep.threshold.dtype == np.float64
    assert list(sweep.threshold) == [7.77, 6.0, 8.1]
    single = zeli.compute(frame, activity="pIC50", threshold=7.77)
    assert sweep.index[0] == np.float32(single.index) or np.isnan(single.index)


def test_results_show_as_html(frame):
    result = zeli.compute(frame, activity="pIC50", threshold=7)
    sweep = zeli.sweep(frame, activity="pIC50")
    assert f"<td style='text-align:right'>{result.index:.4f}</td>" in result._repr_html_()
    assert "left out: column 1 &#x27;smiles&#x27; (text)" in result._repr_html_()
    assert f"<td style='text-align:right'>{len(sweep)}</td>" in sweep._repr_html_()
    assert "highest ZELI" in sweep._repr_html_()
