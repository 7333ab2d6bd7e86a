"""What the number means: the space index, the chance levels, the permutation test and scaling,
each checked against an independent reckoning (the documented generator and formulas, written
here in plain Python) and against the program's JSON."""

import csv
import itertools
import math
import subprocess
import warnings

import numpy as np
import pandas
import pytest

import zeli
from conftest import GOLDEN
from test_exactness import as_float32, assert_same_doubles, assert_same_floats, compute_quietly

MASK = (1 << 64) - 1


def split_mix(state):
    """The documented generator: each call gives (the new state, the number drawn)."""
    state = (state + 0x9E3779B97F4A7C15) & MASK
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return state, z ^ (z >> 31)


def index_of(labels, pairs, actives, less_actives):
    """The index as the program computes it: counts, then (TP/h + TN/l)/2 in double, rounded to
    single precision."""
    agreeing = [labels[i] for i in range(len(labels)) if labels[i] == labels[pairs[i]]]
    return np.float32((agreeing.count("H") / actives + agreeing.count("L") / less_actives) / 2)


def permutation_reference(labels, pairs, observed, permutations, seed):
    """The permutation test as docs/chance-level.md documents it: (p, 2.5 % point, 97.5 % point)."""
    actives, less_actives = labels.count("H"), labels.count("L")
    indices = []
    for k in range(permutations):
        state = (seed + k * 0xD1342543DE82EF95) & MASK
        work = list(labels)
        for place in range(len(work), 1, -1):
            reject_below = ((1 << 64) - place) % place
            state, draw = split_mix(state)
            while draw < reject_below:
                state, draw = split_mix(state)
            other = draw % place
            work[place - 1], work[other] = work[other], work[place - 1]
        indices.append(index_of(work, pairs, actives, less_actives))
    at_least = sum(1 for index in indices if index >= observed)
    indices.sort()

    def point(share):
        return indices[min(max(math.ceil(share * permutations), 1), permutations) - 1]

    return (1 + at_least) / (permutations + 1), point(0.025), point(0.975)


def space_pairs(result):
    # A compound with no nearest compound is its own pair.
    return [int(j) if j >= 0 else i for i, j in enumerate(result.nearest_compound)]


def test_the_generator_gives_the_documented_numbers():
    # Ties the reference to the page that documents it: seed 0's first two numbers.
    state, first = split_mix(0)
    assert (first, split_mix(state)[1]) == (0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4)


@pytest.mark.parametrize("name, threshold, permutations, seed", [
    ("bzr", 7.0, 999, 5),
    ("bzr", 8.0, 40, 2**64 - 1),  # each permutation's seed wraps around 2^64
    ("ties", 5.0, 200, 0),        # ties: many compounds share a place, and a pair
])
def test_permutation_test_is_the_documented_one_bit_for_bit(name, threshold, permutations, seed, data_sets):
    data = data_sets[name]
    result = compute_quietly(*as_float32(data), threshold, permutations=permutations, seed=seed)
    labels = list(result.classes)
    for figures, pairs, observed in (
            ((result.p_value, result.null_low, result.null_high), list(result.neighbour), result.index),
            ((result.space_p_value, result.space_null_low, result.space_null_high), space_pairs(result),
             result.space_agreement)):
        expected = permutation_reference(labels, pairs, np.float32(observed), permutations, seed)
        assert_same_doubles(figures[0], expected[0], "p")
        assert_same_floats(figures[1:], expected[1:], "the null's points")
    assert (result.permutations, result.seed) == (permutations, seed)


def test_permutation_test_is_the_same_on_any_thread_count(data_sets):
    data = data_sets["bzr"]
    one, three = (compute_quietly(*as_float32(data), 7.0, permutations=300, seed=9, threads=threads)
                  for threads in (1, 3))
    for name in ("p_value", "null_low", "null_high", "space_p_value", "space_null_low", "space_null_high"):
        assert_same_doubles(getattr(one, name), getattr(three, name), name)


def every_labelling_moments(pairs, actives):
    """Mean and population standard deviation of the index over every labelling with `actives`
    H compounds: the exact figures, each index in double (the program's, rounded to single
    precision, would blur the sd in the eighth digit)."""
    n = len(pairs)
    indices = []
    for chosen in itertools.combinations(range(n), actives):
        labels = ["L"] * n
        for i in chosen:
            labels[i] = "H"
        agreeing = [labels[i] for i in range(n) if labels[i] == labels[pairs[i]]]
        indices.append((agreeing.count("H") / actives + agreeing.count("L") / (n - actives)) / 2)
    mean = sum(indices) / len(indices)
    return mean, math.sqrt(sum((x - mean) ** 2 for x in indices) / len(indices))


@pytest.mark.parametrize("threshold", [3.5, 5.5, 7.5])
def test_chance_levels_are_those_of_every_labelling(threshold):
    # Nine compounds: every labelling of a class size can be counted out.
    random = np.random.default_rng(3)
    descriptors = random.normal(size=(9, 3)).astype(np.float32)
    activity = np.arange(1, 10, dtype=np.float32)
    result = compute_quietly(descriptors, activity, threshold)
    swept = zeli.sweep(descriptors, activity, [threshold])
    for pairs, mean, sd, where in ((list(result.neighbour), result.chance_mean, result.chance_sd, "chance"),
                                   (space_pairs(result), result.space_chance_mean, result.space_chance_sd,
                                    "space_chance")):
        expected = every_labelling_moments(pairs, result.actives)
        assert (mean, sd) == pytest.approx(expected, rel=1e-9, abs=1e-12), where
        assert_same_doubles(getattr(swept, f"{where}_mean")[0], mean, f"the sweep's {where}_mean")
        assert_same_doubles(getattr(swept, f"{where}_sd")[0], sd, f"the sweep's {where}_sd")


def test_space_index_pairs_each_compound_with_its_nearest_in_descriptor_space(data_sets):
    data = data_sets["bzr"]
    result = compute_quietly(*as_float32(data), 7.0)
    points = data.descriptors.astype(np.float32).astype(np.float64)
    distances = np.sqrt(((points[:, None, :] - points[None, :, :]) ** 2).sum(axis=2))
    np.fill_diagonal(distances, np.inf)
    nearest = distances.argmin(axis=1)
    ordered = np.sort(distances, axis=1)
    clear = ordered[:, 1] - ordered[:, 0] > 1e-3 * ordered[:, 0]  # no near tie that rounding could turn
    assert clear.sum() > 150
    assert (result.nearest_compound[clear] == nearest[clear]).all()
    assert result.nearest_distance == pytest.approx(ordered[:, 0], rel=1e-5)
    agree = result.classes == result.classes[result.nearest_compound]
    high = result.classes == "H"
    assert (result.space_true_positives, result.space_true_negatives) == ((agree & high).sum(), (agree & ~high).sum())
    assert_same_floats(result.space_agreement, index_of(list(result.classes), space_pairs(result), result.actives,
                                                        result.less_actives), "space_agreement")


def cli_json(program, *arguments):
    """The program's JSON, or a skip when this program has not the options yet."""
    completed = subprocess.run([program.path, *map(str, arguments), "--format", "json", "-q"], capture_output=True)
    if completed.returncode != 0 and any(option in completed.stderr for option in (b"--permutations", b"--scale")):
        pytest.skip("this zeli program has no --permutations or --scale: " + completed.stderr.decode()[:200])
    assert completed.returncode == 0, completed.stderr.decode()
    import json

    return json.loads(completed.stdout)


def json_float(value):
    return np.nan if value is None else value


# Each figure of a threshold's row: its JSON key is the attribute's name; whether it is single
# precision (the indices, the null's points) or double (chance levels, p).
SINGLE = ("space_agreement", "null_low", "null_high", "space_null_low", "space_null_high")
DOUBLE = ("chance_mean", "chance_sd", "space_chance_mean", "space_chance_sd", "p_value", "space_p_value")


@pytest.mark.parametrize("scale", ["none", "standard", "range"])
def test_every_figure_is_the_command_lines(scale, data_sets, program):
    data = data_sets["bzr"]
    expected = cli_json(program, data.path, "-t", "7", "--permutations", "999", "--seed", "5", "--scale", scale)
    row = expected["thresholds"][0]
    if "space_agreement" not in row:
        pytest.skip("this zeli program's JSON has no space_agreement yet")
    result = compute_quietly(*as_float32(data), 7.0, ids=data.ids, permutations=999, seed=5, scale=scale)
    for name in SINGLE:
        assert_same_floats(getattr(result, name), json_float(row[name]), name)
    for name in DOUBLE:
        assert_same_doubles(getattr(result, name), json_float(row[name]), name)
    assert (result.space_true_positives, result.space_true_negatives) == (
        row["space_true_positives"], row["space_true_negatives"])
    assert_same_floats(result.index, row["index"], "index")
    assert (expected.get("permutations", row.get("permutations")), expected.get("seed", row.get("seed"))) == (999, 5)


@pytest.mark.parametrize("scale", ["none", "standard"])
def test_every_sweep_row_is_the_command_lines(scale, data_sets, program):
    data = data_sets["bzr"]
    expected = cli_json(program, data.path, "--sweep", "--scale", scale)["thresholds"]
    if "space_agreement" not in expected[0]:
        pytest.skip("this zeli program's JSON has no space_agreement yet")
    swept = zeli.sweep(*as_float32(data), scale=scale)
    assert_same_floats(swept.space_agreement, [json_float(row["space_agreement"]) for row in expected],
                       "space_agreement")
    for name in ("chance_mean", "chance_sd", "space_chance_mean", "space_chance_sd"):
        for k, row in enumerate(expected):
            assert_same_doubles(getattr(swept, name)[k], json_float(row[name]), f"{name} at {row['threshold']}")


def scaled_by_hand(descriptors, scale):
    """The documented scaling in plain Python: per descriptor, in record order, the mean and the
    population variance in double (or the smallest and largest value), each value computed in
    double and rounded once to single precision; a descriptor without spread left out."""
    rows = [[float(x) for x in row] for row in np.asarray(descriptors, dtype=np.float32)]
    n, d = len(rows), len(rows[0])
    kept = []
    for k in range(d):
        if scale == "standard":
            total = 0.0
            for row in rows:
                total += row[k]
            mean = total / n
            squares = 0.0
            for row in rows:
                squares += (row[k] - mean) * (row[k] - mean)
            offset, divisor = mean, math.sqrt(squares / n)
        else:
            offset = min(row[k] for row in rows)
            divisor = max(row[k] for row in rows) - offset
        if divisor > 0:
            kept.append([float(np.float32((row[k] - offset) / divisor)) for row in rows])
    return np.array(kept, dtype=np.float32).T.copy()


@pytest.mark.parametrize("scale", ["standard", "range"])
@pytest.mark.parametrize("name", ["bzr", "ties"])
def test_scaling_is_the_documented_formula(name, scale, data_sets):
    data = data_sets[name]
    descriptors, activity = as_float32(data)
    by_hand = scaled_by_hand(descriptors, scale)
    scaled = compute_quietly(descriptors, activity, data.threshold, scale=scale, permutations=50)
    plain = compute_quietly(by_hand, activity, data.threshold, permutations=50)
    assert (scaled.scale, plain.scale) == (scale, "none")
    for array in ("distance_sum", "mean_distance", "norm_mean_distance", "nearest_distance"):
        assert_same_floats(getattr(scaled, array), getattr(plain, array), array)
    for array in ("neighbour", "nearest_compound"):
        assert (getattr(scaled, array) == getattr(plain, array)).all(), array
    for name_ in ("index", "space_agreement", "null_low", "null_high", "space_null_low", "space_null_high"):
        assert_same_floats(getattr(scaled, name_), getattr(plain, name_), name_)
    for name_ in ("chance_mean", "chance_sd", "p_value", "space_p_value"):
        assert_same_doubles(getattr(scaled, name_), getattr(plain, name_), name_)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", zeli.ZeliWarning)  # the ties' constant descriptor, left out
        swept, swept_plain = zeli.sweep(descriptors, activity, scale=scale), zeli.sweep(by_hand, activity)
    assert_same_floats(swept.index, swept_plain.index, "the sweep's index")
    assert_same_floats(swept.space_agreement, swept_plain.space_agreement, "the sweep's space_agreement")


def test_scale_none_is_the_run_as_before(data_sets):
    data = data_sets["bzr"]
    result = compute_quietly(*as_float32(data), 7.0, scale="none")
    assert result.report_bytes() == (GOLDEN / "bzr_report.csv").read_bytes()
    default = compute_quietly(*as_float32(data), 7.0)
    assert_same_floats(result.nearest_distance, default.nearest_distance, "nearest_distance")
    swept, swept_default = zeli.sweep(*as_float32(data), scale="none"), zeli.sweep(*as_float32(data))
    assert_same_floats(swept.index, swept_default.index, "the sweep's index")
    assert (result.scale, swept.scale) == ("none", "none")


@pytest.mark.parametrize("keywords, error, message", [
    ({"scale": "Standard"}, ValueError, r"scale takes 'none', 'standard', 'range', not 'Standard'"),
    ({"scale": None}, ValueError, r"scale takes 'none', 'standard', 'range', not None"),
    ({"permutations": -1}, ValueError, r"permutations takes 0 \(no permutation test\) to 1,000,000, not -1"),
    ({"permutations": 1_000_001}, ValueError, r"to 1,000,000, not 1,000,001"),
    ({"permutations": 99.0}, TypeError, r"permutations must be a whole number \(int\), not float 99.0"),
    ({"permutations": True}, TypeError, r"permutations must be a whole number"),
    ({"permutations": "999"}, TypeError, r"permutations must be a whole number"),
    ({"seed": -1}, ValueError, r"seed takes a whole number from 0 to 2\*\*64 - 1, not -1"),
    ({"seed": 2**64}, ValueError, r"seed takes a whole number from 0 to 2\*\*64 - 1, not 18446744073709551616"),
    ({"seed": 5.5}, TypeError, r"seed must be a whole number \(int\), not float 5.5"),
], ids=lambda value: repr(value) if isinstance(value, dict) else "")
def test_bad_keywords_are_refused_before_anything_runs(keywords, error, message):
    with pytest.raises(error, match=message):
        zeli.compute([[0.0], [1.0], [3.0]], [5.0, 6.0, 7.0], 6.0, **keywords)


def test_sweep_takes_scale_and_refuses_a_bad_one():
    with pytest.raises(ValueError, match=r"scale takes 'none', 'standard', 'range', not 'log'"):
        zeli.sweep([[0.0], [1.0], [3.0]], [5.0, 6.0, 7.0], scale="log")
    with pytest.raises(TypeError, match=r"permutations"):
        zeli.sweep([[0.0], [1.0], [3.0]], [5.0, 6.0, 7.0], permutations=10)


def test_big_seeds_and_numpy_integers_are_taken(data_sets):
    data = data_sets["bzr"]
    given = compute_quietly(*as_float32(data), 7.0, permutations=np.int64(20), seed=np.uint64(2**64 - 1))
    assert (given.permutations, given.seed) == (20, 2**64 - 1)
    assert type(given.permutations) is int and type(given.seed) is int


@pytest.mark.parametrize("threshold, permutations, p_value", [
    (7.0, 0, None),       # no test asked: None
    (100.0, 50, "nan"),   # asked, but class H is empty: the index has no test
], ids=["no test", "an empty class"])
def test_what_a_result_without_a_test_says(threshold, permutations, p_value, data_sets):
    data = data_sets["bzr"]
    result = compute_quietly(*as_float32(data), threshold, permutations=permutations)
    figures = [result.p_value, result.null_low, result.null_high, result.space_p_value, result.space_null_low,
               result.space_null_high]
    if p_value is None:
        assert figures == [None] * 6 and (result.permutations, result.seed) == (None, None)
    else:
        assert all(math.isnan(value) for value in figures) and (result.permutations, result.seed) == (50, 20261218)
        assert math.isnan(result.chance_mean) and math.isnan(result.space_chance_sd)


@pytest.mark.parametrize("threshold, permutations, words", [
    (7.0, 0, r"ZELI 0\.4511 \(chance 0\.\d{3} ± 0\.\d{3}\); SpaceAgreement 0\.\d{4} \(chance 0\.\d{3} ± 0\.\d{3}\)$"),
    (7.0, 999, r"ZELI 0\.4511 \(chance 0\.\d{3} ± 0\.\d{3}; p = 0\.\d+, 999 permutations\); "
               r"SpaceAgreement 0\.\d{4} \(chance 0\.\d{3} ± 0\.\d{3}; p = 0\.001\)$"),
    (100.0, 0, r"ZELI undefined: a class is empty$"),
])
def test_summary_says_the_words_every_front_says(threshold, permutations, words, data_sets):
    data = data_sets["bzr"]
    result = compute_quietly(*as_float32(data), threshold, permutations=permutations, seed=5)
    assert pandas.Series([result.summary()]).str.match(words).all(), result.summary()
    assert result.summary() in repr(result)
    assert "SpaceAgreement" in result._repr_html_()


@pytest.mark.parametrize("threshold, permutations", [(7, 999), (8, 0), (100, 50)])
def test_summary_is_the_command_lines_words(threshold, permutations, data_sets, program):
    data = data_sets["bzr"]
    completed = subprocess.run([program.path, data.path, "-t", str(threshold), "--permutations", str(permutations),
                                "--seed", "5"], capture_output=True)
    said = [line[len(f"zeli: threshold {threshold}: "):] for line in completed.stderr.decode().splitlines()
            if line.startswith(f"zeli: threshold {threshold}: ")]
    if completed.returncode != 0 or not said:
        pytest.skip("this zeli program does not say a threshold's result in words")
    result = compute_quietly(*as_float32(data), threshold, permutations=permutations, seed=5)
    assert said == [result.summary()]


def test_repr_says_the_scaling_when_there_is_one(data_sets):
    data = data_sets["bzr"]
    assert "scale='standard'" in repr(compute_quietly(*as_float32(data), 7.0, scale="standard"))
    assert "scale=" not in repr(compute_quietly(*as_float32(data), 7.0))
    assert "scale='range'" in repr(zeli.sweep(*as_float32(data), scale="range"))


VARIANCE_FINDING = r"1 descriptor carries \d+ % of the descriptors' total variance \((.+)\): unscaled, it decides"

# The forms a caller hands bzr over in, and the words naming its largest descriptor in each.
FORMS = {
    "arrays": (lambda data: as_float32(data), "descriptor 26"),
    "a frame of descriptors": (lambda data: (frame_of(data).drop(columns="pActivity"), frame_of(data)["pActivity"]),
                               '"BertzCT"'),
    "a frame and its activity column": (lambda data: (frame_of(data), "pActivity"), '"BertzCT"'),
}


def frame_of(data):
    return pandas.read_csv(data.path, index_col="CompNo")


@pytest.mark.parametrize("form", FORMS)
def test_the_variance_finding_names_scale_standard_and_it_goes_when_followed(form, data_sets):
    data = data_sets["bzr"]
    make, named = FORMS[form]
    with pytest.warns(zeli.ZeliWarning, match=VARIANCE_FINDING) as found:
        zeli.compute(*make(data), 7.0)
    message = next(str(w.message) for w in found if "total variance" in str(w.message))
    assert f"({named})" in message
    assert message.endswith("; scale='standard' puts every descriptor on one scale")
    with warnings.catch_warnings(record=True) as heard:
        warnings.simplefilter("always")
        zeli.compute(*make(data), 7.0, scale="standard")
        zeli.sweep(*make(data), scale="standard")
    assert not [w for w in heard if "total variance" in str(w.message)]


def test_scaling_names_the_constant_descriptors_it_leaves_out(data_sets):
    frame = pandas.read_csv(data_sets["ties"].path, index_col="CompNo")
    with pytest.warns(zeli.ZeliWarning, match=r"standard scaling leaves out 1 constant descriptor, which has no "
                                              r"spread to scale: \"D5\""):
        zeli.compute(frame, "pActivity", 5.0, scale="standard")


@pytest.mark.parametrize("ids, none", [(None, "nan"), (["a", "b", "c"], None)], ids=["number ids", "text ids"])
def test_frame_gives_each_compounds_nearest_in_descriptor_space(ids, none):
    # Two compounds at one point and one far off; then a lone compound, which has no nearest one.
    result = compute_quietly([[0.0, 0.0], [0.0, 0.0], [3.0, 4.0]], [5.0, 6.0, 7.0], 6.0, ids=ids)
    frame = result.to_frame()
    assert list(frame.columns[-2:]) == ["Nearest_In_Descriptor_Space", "Descriptor_Space_Distance"]
    expected = ["b", "a", "a"] if ids else [2.0, 1.0, 1.0]
    assert frame["Nearest_In_Descriptor_Space"].tolist() == expected
    assert frame["Descriptor_Space_Distance"].tolist() == [0.0, 0.0, 5.0]
    lone = compute_quietly([[1.0]], [5.0], 6.0, ids=ids[:1] if ids else None).to_frame()
    nearest = lone["Nearest_In_Descriptor_Space"].iloc[0]
    assert (nearest is None) if none is None else math.isnan(nearest)
    assert lone["Descriptor_Space_Distance"].iloc[0] == np.inf


def test_report_written_has_the_space_columns_when_the_report_has_them(data_sets, tmp_path):
    # The report's columns come from the program's report layer; where it has the nearest compound
    # in descriptor space, its ids must be the frame's (and empty for none).
    data = data_sets["bzr"]
    result = compute_quietly(*as_float32(data), 7.0, ids=data.ids)
    result.write_report(tmp_path / "report.csv")
    with open(tmp_path / "report.csv", newline="") as file:
        rows = list(csv.reader(file))
    header = rows[0]
    frame = result.to_frame()
    if "Nearest_In_Descriptor_Space" in header:
        column = header.index("Nearest_In_Descriptor_Space")
        assert [row[column] for row in rows[1:1 + len(result)]] == frame["Nearest_In_Descriptor_Space"].tolist()
        assert header[column + 1] == "Descriptor_Space_Distance"
    assert header[:7] == ["CompNo", "Euclidean_Distance", "Mean_Distance", "Norm_MeanDistance", "Activity", "Class",
                          "First_Nearest_Neighbour"]
