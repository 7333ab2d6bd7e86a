"""Shared fixtures: the data sets, and the zeli program that the module must agree with."""

import contextlib
import csv
import json
import os
import pathlib
import subprocess
import warnings

import numpy as np
import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = REPO / "examples"
GOLDEN = REPO / "tests" / "golden"


# The finding that a few descriptors carry most of the variance: said of most unscaled data sets.
VARIANCE_FINDING = r"\d+ descriptors? carr(y|ies) \d+ % of the descriptors' total variance"


@contextlib.contextmanager
def no_warning_but_the_variance():
    """Every ZeliWarning an error, but for the finding of the descriptors' variance, which has
    nothing to do with what the test looks at."""
    import zeli

    with warnings.catch_warnings():
        warnings.simplefilter("error", zeli.ZeliWarning)
        warnings.filterwarnings("ignore", message=VARIANCE_FINDING, category=zeli.ZeliWarning)
        yield


class DataSetFile:
    """A data set file and its columns: ids and activities as given, descriptors as float64
    (each value the file's decimal text read to the nearest double)."""

    def __init__(self, path: pathlib.Path, threshold: float) -> None:
        self.path = path
        self.threshold = threshold
        with open(path, newline="") as file:
            rows = list(csv.reader(file))[1:]
        self.ids = [row[0] for row in rows]
        self.activity = np.array([float(row[1]) for row in rows])
        self.descriptors = np.array([[float(x) for x in row[2:]] for row in rows]).reshape(len(rows), len(rows[0]) - 2)

    @property
    def shape(self):
        return self.descriptors.shape


def write_ties(path: pathlib.Path) -> None:
    """301 compounds (five tiles of the distance stage) whose few small whole and half values make
    many compounds lie at exactly the same mean distance: ties in the pairing at every turn."""
    lines = ["CompNo,pActivity,D1,D2,D3,D4,D5"]
    for i in range(301):
        values = [i % 10, (i * 7) % 5, (i * 3) % 4 / 2, i % 3, (i * i) % 6, 1]
        lines.append(",".join([str(101 + i)] + [f"{v:g}" for v in values]))
    path.write_text("\n".join(lines) + "\n")


@pytest.fixture(scope="session")
def data_sets(tmp_path_factory):
    """The example bzr.csv at threshold 7, and the data set of ties at threshold 5."""
    ties = tmp_path_factory.mktemp("data") / "ties.csv"
    write_ties(ties)
    return {"bzr": DataSetFile(EXAMPLES / "bzr.csv", 7.0), "ties": DataSetFile(ties, 5.0)}


@pytest.fixture(scope="session")
def program():
    """The zeli program (ZELI_PROGRAM, else build/release/zeli)."""
    path = pathlib.Path(os.environ.get("ZELI_PROGRAM", REPO / "build" / "release" / "zeli"))
    if not os.access(path, os.X_OK):
        pytest.fail(f"the zeli program is missing at {path}: build it first (cmake --build --preset release)")
    return Program(path)


class Program:
    def __init__(self, path: pathlib.Path) -> None:
        self.path = path

    def dialogue_report(self, data: DataSetFile, work: pathlib.Path) -> bytes:
        """Output_ZELI.csv as the console dialogue writes it for this data set and threshold."""
        work.mkdir(parents=True, exist_ok=True)
        (work / "set.csv").write_bytes(data.path.read_bytes())
        n, d = data.shape
        answers = f"set\n{n}\n{d}\n{data.threshold:g}\n"
        subprocess.run([self.path], input=answers.encode(), cwd=work, check=True, capture_output=True)
        return (work / "Output_ZELI.csv").read_bytes()

    def command_line(self, *arguments) -> bytes:
        return subprocess.run([self.path, *map(str, arguments)], check=True, capture_output=True).stdout

    def json(self, *arguments) -> dict:
        return json.loads(self.command_line(*arguments, "--format", "json", "-q"))
