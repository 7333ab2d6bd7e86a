"""pandas the pandas way: rows matched by label, a frame's columns chosen by name or position, the
index as ids, results typed as pandas code uses them."""

import warnings

import numpy as np
import pandas
import pytest

import zeli
from conftest import EXAMPLES, no_warning_but_the_variance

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
    with no_warning_but_the_variance():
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


# ---- A frame's columns by the evidence a file's are told apart by ----

@pytest.fixture(scope="module")
def bzr():
    """The example data set as pandas reads it: CompNo (int64), pActivity, 167 descriptors."""
    return pandas.read_csv(EXAMPLES / "bzr.csv")


@pytest.fixture
def small(bzr):
    """Forty compounds: CompNo, pActivity and six descriptors."""
    return bzr.iloc[:40, :8].copy()


def with_unnamed_index(frame):
    """As pandas reads back a frame written with its index: 'Unnamed: 0' counting the rows, first."""
    return frame.reset_index().rename(columns={"index": "Unnamed: 0"})


def multi_columns(frame):
    return frame.set_axis(pandas.MultiIndex.from_tuples(
        [("compound" if k < 2 else "descriptor", name) for k, name in enumerate(frame.columns)]), axis=1)


# name, the frame from `small`, keywords, the id, the columns left out (position, reason), the
# descriptors' count, the first two ids
FRAME_CASES = [
    ("an integer id column", lambda f: f, {"activity": "pActivity"},
     zeli.Column(1, "CompNo", "id name"), [], 6, [1.0, 2.0]),
    ("pandas' lost index", with_unnamed_index, {"activity": "pActivity"},
     zeli.Column(2, "CompNo", "id name"), [(1, "row index")], 6, [1.0, 2.0]),
    ("a bool column", lambda f: f.assign(flag=f["CompNo"] % 3 == 0), {},
     zeli.Column(1, "CompNo", "id name"), [(9, "true/false")], 6, [1.0, 2.0]),
    ("nullable numbers", lambda f: f.astype({"MolWt": "Float64", "CompNo": "Int64"}), {},
     zeli.Column(1, "CompNo", "id name"), [], 6, [1.0, 2.0]),
    ("a second activity given away", lambda f: f.assign(pKi=f["pActivity"] * 0.9 + np.cos(np.arange(40))),
     {"activity": "pActivity"}, zeli.Column(1, "CompNo", "id name"), [(9, "another activity")], 6, [1.0, 2.0]),
    ("a measurement and a class label", lambda f: f.assign(IC50=10 ** (9 - f["pActivity"]), split="train"), {},
     zeli.Column(1, "CompNo", "id name"), [(9, "measurement"), (10, "text")], 6, [1.0, 2.0]),
    ("a copy of the activity", lambda f: f.assign(score=f["pActivity"] * 2 + 1), {},
     zeli.Column(1, "CompNo", "id name"), [(9, "follows the activity")], 6, [1.0, 2.0]),
    ("no id column", lambda f: f.drop(columns="CompNo"), {},
     zeli.Column(0, "", "numbered"), [], 6, [1.0, 2.0]),
    ("smiles before the activity", lambda f: f.drop(columns="CompNo").assign(
        smiles=[f"C{k}" for k in range(40)])[["smiles", *f.columns[1:]]], {},
     zeli.Column(1, "smiles", "first text column"), [], 6, ["C0", "C1"]),
    ("dates as the index", lambda f: f.drop(columns="CompNo").set_axis(pandas.date_range("2024-01-01", periods=40)),
     {}, zeli.Column(0, "", "index"), [], 6, ["2024-01-01", "2024-01-02"]),
    ("a MultiIndex", lambda f: f.set_index(["CompNo", f["CompNo"] % 4]), {},
     zeli.Column(0, "", "index"), [], 6, ["1/1", "2/2"]),
    ("MultiIndex columns by a tuple", multi_columns, {"activity": ("compound", "pActivity")},
     zeli.Column(1, "('compound', 'CompNo')", "id name"), [], 6, [1.0, 2.0]),
    ("a count confirmed as a descriptor", lambda f: f.assign(serial=np.arange(1, 41)), {"descriptor": "serial"},
     zeli.Column(1, "CompNo", "id name"), [], 7, [1.0, 2.0]),
]


@pytest.mark.parametrize("make, keywords, id_column, left_out, descriptors, ids",
                         [case[1:] for case in FRAME_CASES], ids=[case[0] for case in FRAME_CASES])
def test_a_frames_columns_are_told_apart_by_evidence(small, make, keywords, id_column, left_out, descriptors, ids):
    frame = make(small)
    with no_warning_but_the_variance():
        result = zeli.compute(frame, threshold=7, **{"activity": None, **keywords})
    layout = result.layout
    assert layout.id == id_column
    assert [(column.position, column.reason) for column in layout.left_out] == left_out
    assert len(layout.descriptors) == descriptors
    assert list(result.ids[:2]) == ids
    # The descriptors are the columns the layout names, nothing else: the same index from them alone.
    alone = zeli.compute(frame.loc[:, [column for column in frame.columns
                                       if str(column) in layout.descriptors]].to_numpy(),
                         frame.iloc[:, layout.activity.position - 1].to_numpy(dtype=float), 7)
    assert same_result(result, alone)
    described = repr(result)
    assert str(layout.id) in described or "id: the index" in described
    for column in layout.left_out:
        assert f"({column.reason})" in described


# name, the frame from `small`, keywords, the exception, the message (a regular expression), the remedies
FRAME_REFUSALS = [
    ("numbers as text in a column", lambda f: f.astype({"qed": str}), {}, TypeError,
     r"column 'qed' \(column 7\), a descriptor, holds numbers as text .*frame\['qed'\] = pandas.to_numeric\("
     r"frame\['qed'\]\); or exclude=\['qed'\] leaves it out\.$", ("exclude=['qed']",)),
    ("numbers as text in two columns", lambda f: f.astype({"qed": str, "MolWt": str}), {}, TypeError,
     r"^2 columns to be used as numbers hold them as text \(dtype object\): 'qed', 'MolWt': convert them first, "
     r"frame\[\['qed', 'MolWt'\]\] = frame\[\['qed', 'MolWt'\]\].apply\(pandas.to_numeric\)",
     ("exclude=['qed', 'MolWt']",)),
    ("numbers and words as text", lambda f: f.astype({"qed": object}).assign(qed=["n/d"] * 3 + list(f["qed"][3:])),
     {}, TypeError, r"column 'qed' \(column 7\) holds text, such as 'n/d' in row 0, and numbers, such as .* in "
                    r"row 3: .*errors='coerce'\) makes its text missing values; or exclude=\['qed'\] leaves it out",
     ("exclude=['qed']",)),
    ("numbers with words as text", lambda f: f.astype({"qed": object}).assign(qed=list(f["qed"][:3]) + ["n/d"] * 37),
     {}, TypeError, r"values that are no number \('n/d', .*errors='coerce'\)", ("exclude=['qed']",)),
    ("the activity as text", lambda f: f.astype({"pActivity": str}), {}, TypeError,
     r"column 'pActivity' \(column 2\), the activity, holds numbers as text", ()),
    ("every column as text, as dtype=str reads them", lambda f: f.astype(str), {}, TypeError,
     r"7 columns to be used as numbers hold them as text .*, the activity among them, so no descriptor is left", ()),
    ("a column counting the compounds", lambda f: f.drop(columns="CompNo").assign(serial=np.arange(1, 41)), {},
     zeli.SettingError, r'column 8 \("serial"\): its values are whole numbers that rise',
     ("exclude=['serial']", "descriptor=['serial']", "id='serial'")),
    ("a column tracking the activity", lambda f: f.assign(
        pred=f["pActivity"] + np.where(np.arange(40) % 2, 0.3, -0.3)), {}, zeli.SettingError,
     r"its values go with the activity's \(correlation 0\.9", ("exclude=['pred']", "descriptor=['pred']")),
    ("no descriptor left", lambda f: f[["CompNo", "pActivity"]].assign(Ki=f["MolWt"], Class=1, smiles="C"), {},
     zeli.SettingError, r"^no column of the frame is left as a descriptor; left out: column 3 'Ki' \(measurement\), "
                        r"column 4 'Class' \(class label\), column 5 'smiles' \(text\)\.",
     ("descriptor=['Ki']", "descriptor=['Class']")),
    ("a missing value", lambda f: f.astype({"MolWt": "Float64"}).set_index("CompNo").mask(
        lambda g: (g.index == 4)[:, None] & (g.columns == "MolWt")[None, :]), {}, ValueError,
     r"row 3 \(label 4\), column 5 \('MolWt'\) is <NA>: a missing value; missing='drop-columns'", None),
    ("a name among tuples", multi_columns, {"activity": "pActivity"}, zeli.SettingError,
     r"activity='pActivity' names no column of the frame, whose columns are a MultiIndex: name one by its tuple",
     ()),
]


@pytest.mark.parametrize("make, keywords, error, message, remedies",
                         [case[1:] for case in FRAME_REFUSALS], ids=[case[0] for case in FRAME_REFUSALS])
def test_what_a_frame_leaves_open_is_refused(small, make, keywords, error, message, remedies):
    frame = make(small)
    keywords = {"activity": None, **keywords}
    for run in (lambda: zeli.compute(frame, threshold=7, **keywords), lambda: zeli.sweep(frame, **keywords)):
        with pytest.raises(error, match=message) as refused:
            run()
        if remedies is not None:
            assert refused.value.remedies == remedies
    if remedies:
        # Each remedy as worded is a keyword argument that gets past the refusal.
        for remedy in remedies:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", zeli.ZeliWarning)  # a column kept may never vary
                zeli.compute(frame, threshold=7, **{**keywords, **eval(f"dict({remedy})")})


@pytest.mark.parametrize("missing, kept", [
    ("drop-rows", lambda f: f.drop(index=[4, 9]).reset_index(drop=True)),
    ("drop-columns", lambda f: f.drop(columns=["MolWt", "qed"])),
])
def test_missing_values_of_nullable_columns_follow_the_policy(small, missing, kept):
    frame = small.astype({"MolWt": "Float64", "qed": "Float64"})
    frame.loc[4, "MolWt"] = pandas.NA
    frame.loc[9, "qed"] = np.nan
    result = zeli.compute(frame, activity="pActivity", threshold=7, missing=missing)
    expected = zeli.compute(kept(small), activity="pActivity", threshold=7)
    assert same_result(result, expected)
    assert list(result.ids) == list(expected.ids)
    dropped = result.layout.dropped_rows if missing == "drop-rows" else result.layout.dropped_columns
    assert dropped == ((4, 9) if missing == "drop-rows" else ("qed", "MolWt"))
    assert "dropped for missing values" in repr(result)


# ---- One layout whichever way the file comes in ----

def with_chembl_ids_and_index(text):
    """pandas' export: its index unnamed first (0 ... n-1), text ids, the descriptors, pIC50 last."""
    frame = pandas.concat([("CHEMBL" + text["CompNo"]).rename("molecule_chembl_id"), text.iloc[:, 2:],
                           text["pActivity"].rename("pIC50")], axis=1)
    return frame, {"index": True}


def with_smiles(text):
    frame = text.copy()
    frame.insert(1, "smiles", "C" + text["CompNo"])
    return frame, {}


def with_two_activities(text):
    frame = text.copy()
    frame.insert(2, "pKi", text["pActivity"].str[::-1])
    return frame, {}


def with_true_false(text):
    return text.assign(tested=np.where(text["CompNo"].astype(int) % 2 == 0, "True", "False")), {}


def with_semicolons(text):
    return text.apply(lambda column: column.str.replace(".", ",", regex=False)), {"sep": ";"}


# name, how the file is written from bzr.csv's text, the activity chosen (None: told from the file)
LAYOUTS = [
    ("bzr.csv as it is", lambda text: (text, {}), None),
    ("pandas' index and text ids", with_chembl_ids_and_index, None),
    ("smiles and compound numbers", with_smiles, None),
    ("two activities, one chosen", with_two_activities, "pActivity"),
    ("a column of true and false", with_true_false, None),
    ("semicolons and decimal commas", with_semicolons, None),
]


@pytest.mark.parametrize("write, activity", [case[1:] for case in LAYOUTS], ids=[case[0] for case in LAYOUTS])
def test_a_frame_read_csv_and_the_program_agree_on_the_layout(write, activity, program, tmp_path):
    """The file as pandas reads it (with the sep and decimal it needs), as read_csv reads it and
    as the program reads it: the same id, activity and columns left out, the same index bits."""
    text = pandas.read_csv(EXAMPLES / "bzr.csv", dtype=str, keep_default_na=False)
    frame, options = write(text)
    path = tmp_path / "set.csv"
    frame.to_csv(path, **{"index": False, **options})
    read_options = {"sep": ";", "decimal": ","} if options.get("sep") == ";" else {}
    chosen = {} if activity is None else {"activity": activity}

    by_frame = zeli.compute(pandas.read_csv(path, **read_options), threshold=7, **{"activity": None, **chosen})
    data = zeli.read_csv(path, **chosen)
    by_file = zeli.compute(data.descriptors, data.activity, 7)
    arguments = [] if activity is None else ["--activity", activity]
    printed = program.json(path, "-t", "7", *arguments)

    def columns(layout):
        return (layout.id.position, layout.activity.position, [column.position for column in layout.left_out])

    printed_layout = printed["layout"]
    assert columns(by_frame.layout) == columns(data.layout) == (
        printed_layout["id"]["position"] or 0, printed_layout["activity"]["position"],
        [column["position"] for column in printed_layout["left_out"]])
    assert list(by_frame.layout.descriptors) == data.descriptor_names == printed["descriptor_columns"]
    index_bits = {np.float32(by_frame.index).tobytes(), np.float32(by_file.index).tobytes(),
                  np.float32(printed["thresholds"][0]["index"]).tobytes()}
    assert len(index_bits) == 1
