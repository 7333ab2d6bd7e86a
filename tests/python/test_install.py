"""Building with an interpreter that lacks what the build needs says which one to use instead."""

import subprocess
import sys

from conftest import REPO


def test_a_python_without_pybind11_is_told_which_to_use():
    # -S: without site-packages, as a Python of its own that Debian's packages are not part of.
    completed = subprocess.run([sys.executable, "-S", "setup.py", "build_ext"], cwd=REPO, capture_output=True,
                               text=True)
    assert completed.returncode != 0
    assert "Traceback" not in completed.stderr
    assert f"this Python ({sys.executable}) has no pybind11" in completed.stderr
    assert "/usr/bin/python3 -m venv --system-site-packages .venv" in completed.stderr
