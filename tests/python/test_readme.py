"""The Python examples of the documentation run as written: the README's short one on the shipped
example, and docs/python.md's, from molecules to plots, on the RDKit Debian ships."""

import os
import re
import subprocess
import sys

import pytest

from conftest import REPO


def first_python_block(page):
    """The first Python block of a page of the documentation."""
    text = (REPO / page).read_text()
    return re.search(r"```python\n(.*?)```", text, re.DOTALL).group(1)


def run_example(code, folder):
    (folder / "example.py").write_text(code)
    return subprocess.run([sys.executable, str(folder / "example.py")], cwd=folder, capture_output=True,
                          text=True, env=dict(os.environ, MPLBACKEND="Agg"))


def test_the_readme_example_runs(tmp_path):
    # It reads examples/bzr.csv as a checkout holds it.
    (tmp_path / "examples").mkdir()
    (tmp_path / "examples" / "bzr.csv").write_bytes((REPO / "examples" / "bzr.csv").read_bytes())
    completed = run_example(first_python_block("README.md"), tmp_path)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout == "0.4511\n"


def write_ligands(path):
    """Thirty small molecules, chains with a group at their end, half of them at pIC50 7 or more."""
    groups = ["O", "N", "Cl", "C(=O)O", "c1ccccc1"]
    rows = ["chembl_id,smiles,pIC50"]
    for k in range(30):
        smiles = "C" * (k % 6 + 1) + groups[k % 5]
        rows.append(f"CHEMBL{1000 + k},{smiles},{5 + (k * 37 % 40) / 10:.2f}")
    path.write_text("\n".join(rows) + "\n")


def test_the_python_page_example_runs(tmp_path):
    pytest.importorskip("rdkit", reason="docs/python.md's example needs RDKit (Debian: python3-rdkit)")
    pytest.importorskip("matplotlib", reason="docs/python.md's example draws with matplotlib (Debian: python3-matplotlib)")
    write_ligands(tmp_path / "ligands.csv")
    completed = run_example(first_python_block("docs/python.md"), tmp_path)
    assert completed.returncode == 0, completed.stderr
    assert "zeli.Result(index=" in completed.stdout and "id: the index 'chembl_id'" in completed.stdout
    assert "left out: column 1 'smiles' (text)" in completed.stdout
    for written in ("Output_ZELI.csv", "compounds.png", "sweep.png"):
        assert (tmp_path / written).stat().st_size > 0
    # The best threshold's rows were found in the frame: the thresholds are its own values.
    assert "CHEMBL" in completed.stdout.split("\n", 1)[1]
