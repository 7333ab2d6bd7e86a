"""bzr.csv as R, pandas, descriptor programs, ChEMBL, KNIME, DataWarrior and Excel write it (the
layouts of tests/layouts.py), read by the module as the command line reads it:

- zeli.read_csv(path) ends as `zeli FILE -t 7` does: the right index, or a refusal;
- read_csv's remedies (the keyword arguments of a SettingError or DataSetError), followed three
  steps deep, never give another index and lead to the right one;
- pandas.read_csv(path[, sep=, decimal=]) then zeli.compute(frame, activity=NAME, threshold=7),
  with compute's remedies followed likewise, gives the right index of that activity.

The right index is that of a plain file holding exactly the columns and compounds meant."""

import ast
import pathlib
import sys
import warnings

import numpy as np
import pandas
import pytest

import zeli

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import layouts  # noqa: E402  (tests/layouts.py: the files and their right readings)

from conftest import EXAMPLES  # noqa: E402

BY_NAME = {layout.name: layout for layout in layouts.LAYOUTS}
DEPTH = layouts.DEPTH

# Frames that don't give the right index today, and why.
NUMERIC_ID = "the frame's numeric id column ({}) is taken as a descriptor: compute leaves out text columns alone"
FRAME_FAULTS = {
    ("units_row.csv", "pActivity"): "the units row makes columns text to pandas; after the id is chosen, the NaN of "
                                    "the units row's empty cells is refused with no remedy: no path",
}


@pytest.fixture(scope="session")
def written(tmp_path_factory):
    """Every layout's file, written once."""
    directory = tmp_path_factory.mktemp("layouts")
    data = layouts.Data.load(EXAMPLES / "bzr.csv")
    layouts.write_all(directory, data)
    return directory, data


def summary(result) -> tuple:
    """What a result's index line says: the classes, the pairs and the index (in single
    precision, as the program prints it)."""
    return (result.actives, result.less_actives, result.true_positives, result.true_negatives,
            np.float32(result.index).tobytes())


_right_cache: dict = {}


def right_summaries(written, readings) -> dict:
    """Each reading's summary, from its plain file read by the module."""
    directory, data = written
    found = {}
    for reading in readings:
        if reading not in _right_cache:
            path = directory / f"plain_{len(_right_cache)}.csv"
            path.write_text(reading.plain_text(data))
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", zeli.ZeliWarning)
                read = zeli.read_csv(path)
            _right_cache[reading] = summary(zeli.compute(read.descriptors, read.activity, 7))
        found[_right_cache[reading]] = reading.describe()
    return found


def keyword_arguments(remedy: str):
    """A remedy as the module spells it ("exclude=['smiles']", "id=3") as keyword arguments;
    None for one that leaves the column to choose ("id=...")."""
    call = ast.parse(f"f({remedy})", mode="eval").body
    arguments = {keyword.arg: ast.literal_eval(keyword.value) for keyword in call.keywords}
    return None if any(value is Ellipsis for value in arguments.values()) else arguments


def with_remedy(given: dict, remedy: dict) -> dict:
    """The keyword arguments with a remedy applied: exclude adds its columns, the others replace."""
    merged = dict(given)
    for keyword, value in remedy.items():
        if keyword == "exclude":
            before = list(merged.get("exclude", []))
            more = value if isinstance(value, list) else [value]
            merged["exclude"] = before + [column for column in more if column not in before]
        else:
            merged[keyword] = value
    return merged


def outcome(run, right: dict):
    """Runs run() (which returns a Result): ("right" | "wrong" | "refused" | "crash", remedies,
    words)."""
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", zeli.ZeliWarning)
            result = run()
    except (zeli.SettingError, zeli.DataSetError) as error:
        return "refused", [remedy for remedy in map(keyword_arguments, error.remedies) if remedy], str(error)
    except (ValueError, TypeError) as error:
        return "refused", [], f"{type(error).__name__}: {error}"
    except Exception as error:  # noqa: BLE001 -- anything else is a fault of its own
        return "crash", [], f"{type(error).__name__}: {error}"
    key = summary(result)
    if key in right:
        return "right", [], right[key]
    return "wrong", [], f"actives {key[0]}, pairs {key[2]}/{key[3]}, index {result.index:.4f}"


def walk(call, right: dict, right_refusal: str = "") -> tuple[dict, object]:
    """call(**keywords) from no keywords on, then with every refusal's remedies, DEPTH deep: each
    call's outcome, and the first keywords that gave a right index (None when none did). Where
    no reading is right, the refusal whose message holds right_refusal is."""
    runs = {(): outcome(lambda: call(), right)}
    found = () if runs[()][0] == "right" else None
    if right_refusal and runs[()][0] == "refused" and right_refusal in runs[()][2]:
        found = ()
    frontier = [{}]
    for _ in range(DEPTH):
        following = []
        for given in frontier:
            for remedy in runs[freeze(given)][1]:
                keywords = with_remedy(given, remedy)
                if freeze(keywords) in runs:
                    continue
                runs[freeze(keywords)] = outcome(lambda: call(**keywords), right)
                if runs[freeze(keywords)][0] == "right" and found is None:
                    found = keywords
                if runs[freeze(keywords)][0] == "refused":
                    following.append(keywords)
        frontier = following
    return runs, found


def freeze(keywords: dict) -> tuple:
    return tuple(sorted((keyword, repr(value)) for keyword, value in keywords.items()))


def check_walk(runs: dict, found) -> None:
    wrong = [f"{dict(keywords) or 'no keywords'}: {kind}: {words}" for keywords, (kind, _, words) in runs.items()
             if kind in ("wrong", "crash")]
    assert not wrong, "another index without a refusal:\n" + "\n".join(wrong)
    ends = [f"{dict(keywords) or 'no keywords'}: {words[:300]}" for keywords, (kind, remedies, words) in runs.items()
            if kind == "refused" and not remedies]
    assert found is not None, "no path of remedies reaches the right index; refused without remedies:\n" + \
        "\n".join(ends)


def read_and_compute(path):
    def call(**keywords):
        read = zeli.read_csv(path, **keywords)
        return zeli.compute(read.descriptors, read.activity, 7)
    return call


@pytest.fixture(scope="session")
def command_line(written, program):
    """The command line's outcome without options, per file."""
    directory, data = written
    program_runs = layouts.Program(str(program.path))
    outcomes = {}
    for layout in layouts.LAYOUTS:
        right = layouts.right_lines(program_runs, data, directory, layout.readings)
        outcomes[layout.name] = program_runs.run(directory / layout.name, (), right)
    return outcomes


@pytest.mark.parametrize("name", BY_NAME)
def test_read_csv_ends_as_the_command_line_does(written, command_line, name):
    directory, _ = written
    right = right_summaries(written, BY_NAME[name].readings)
    kind, _, words = outcome(read_and_compute(directory / name), right)
    program_run = command_line[name]
    assert kind == program_run.kind, (f"read_csv: {kind} ({words[:300]}); the command line: {program_run.kind} "
                                      f"({program_run.line if program_run.status == 0 else program_run.message[:300]})")
    if program_run.status == 0:  # the same numbers, right or wrong
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", zeli.ZeliWarning)
            read = zeli.read_csv(directory / name)
            result = zeli.compute(read.descriptors, read.activity, 7)
        # The table's first six columns; those after them say what the index means.
        threshold, actives, less_actives, pairs_h, pairs_l, index = program_run.line.split(",")[:6]
        assert (int(actives), int(less_actives), int(pairs_h), int(pairs_l)) == \
            (result.actives, result.less_actives, result.true_positives, result.true_negatives)
        assert abs(float(index) - result.index) <= 0.5e-4


@pytest.mark.parametrize("name", BY_NAME)
def test_read_csv_remedies_lead_to_the_right_index(written, name):
    directory, _ = written
    check_walk(*walk(read_and_compute(directory / name), right_summaries(written, BY_NAME[name].readings),
                    BY_NAME[name].refusal))


FRAMES = [(layout.name, layout.activity) for layout in layouts.LAYOUTS] + [("two_activities.csv", "pKi")]


def frame_case(name, activity):
    fault = FRAME_FAULTS.get((name, activity))
    marks = [pytest.mark.xfail(reason=fault, strict=True)] if fault else []
    return pytest.param(name, activity, marks=marks, id=f"{name}-{activity}")


@pytest.mark.parametrize("name, activity", [frame_case(*case) for case in FRAMES])
def test_a_frame_pandas_reads_gives_the_right_index(written, name, activity):
    directory, _ = written
    layout = BY_NAME[name]
    frame = pandas.read_csv(directory / name, **layout.pandas)

    def call(**keywords):
        return zeli.compute(frame, activity=activity, threshold=7, **keywords)

    check_walk(*walk(call, right_summaries(written, layout.frame_readings(activity)), layout.refusal))
