"""python -m zeli and the `zeli` command that pip installs are the zeli program: the same
standard output, standard error, exit status and files for the same arguments."""

import pathlib
import subprocess
import sys

import pytest

from conftest import EXAMPLES

BZR = str(EXAMPLES / "bzr.csv")

# name, arguments ({work} stands for a folder of the test's own)
RUNS = [
    ("one threshold", [BZR, "-t", "7"]),
    ("several thresholds as json", [BZR, "-t", "6.5", "-t", "7", "--format", "json"]),
    ("a sweep", [BZR, "--sweep", "-q"]),
    ("a report written to a file", [BZR, "-t", "7", "-o", "{work}/report.csv"]),
    ("columns chosen", [BZR, "-t", "7", "--id", "1", "--activity", "pActivity", "--exclude", "3"]),
    ("help", ["--help"]),
    ("version", ["--version"]),
    ("no threshold: a usage error", [BZR]),
    ("an unknown option", [BZR, "-t", "7", "--bogus"]),
    ("a missing file", ["{work}/nothing.csv", "-t", "7"]),
    ("a column that is not there", [BZR, "-t", "7", "--activity", "pIC50"]),
]


def run(command, arguments, work):
    completed = subprocess.run([*command, *(argument.format(work=work) for argument in arguments)],
                               capture_output=True, cwd=work)
    written = {path.name: path.read_bytes() for path in sorted(pathlib.Path(work).iterdir())}
    return completed.returncode, completed.stdout, completed.stderr, written


@pytest.mark.parametrize("arguments", [case[1] for case in RUNS], ids=[case[0] for case in RUNS])
def test_python_m_zeli_is_the_program(arguments, program, tmp_path):
    (tmp_path / "program").mkdir()
    (tmp_path / "module").mkdir()
    expected = run([program.path], arguments, tmp_path / "program")
    actual = run([sys.executable, "-m", "zeli"], arguments, tmp_path / "module")
    # Paths in the messages differ by the folder only.
    assert actual[0] == expected[0]
    assert actual[1].replace(b"/module", b"/program") == expected[1]
    assert actual[2].replace(b"/module", b"/program") == expected[2]
    assert actual[3] == expected[3]


def test_the_zeli_command_is_the_program(program, tmp_path):
    command = pathlib.Path(sys.executable).parent / "zeli"
    if not command.exists():
        pytest.skip(f"no zeli command beside {sys.executable}: zeli is not installed by pip here")
    arguments = [BZR, "-t", "6.5", "-t", "7"]
    assert run([command], arguments, tmp_path) == run([program.path], arguments, tmp_path)


def test_the_dialogue_runs_without_arguments(program, tmp_path):
    (tmp_path / "set.csv").write_bytes((EXAMPLES / "five.csv").read_bytes())
    answers = b"set\n5\n1\n6\n"
    outputs = []
    for command in ([program.path], [sys.executable, "-m", "zeli"]):
        completed = subprocess.run(command, input=answers, capture_output=True, cwd=tmp_path)
        outputs.append((completed.returncode, completed.stdout, (tmp_path / "Output_ZELI.csv").read_bytes()))
        (tmp_path / "Output_ZELI.csv").unlink()
    assert outputs[0] == outputs[1]


def test_a_closed_pipe_ends_it_as_it_ends_the_program(program, tmp_path):
    # A report far longer than a pipe holds, so that the reader leaves while zeli still writes
    # (zeli ... | head).
    rows = [f"C{k},{4 + k % 500 / 100},{k % 97},{k % 89}" for k in range(4000)]
    (tmp_path / "long.csv").write_text("\n".join(["id,pIC50,d1,d2", *rows]) + "\n")
    statuses = []
    for command in ([program.path], [sys.executable, "-m", "zeli"]):
        reader = subprocess.Popen([*map(str, command), tmp_path / "long.csv", "-t", "6", "-q", "-o", "-"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        with reader.stderr:
            reader.stdout.read(100)
            reader.stdout.close()
            statuses.append((reader.wait(), reader.stderr.read()))
    assert statuses[0] == statuses[1]
