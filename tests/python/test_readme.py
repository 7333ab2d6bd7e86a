"""The README's example, from molecules to plots, runs as written on the RDKit Debian ships."""

import os
import re
import subprocess
import sys

import pytest

from conftest import REPO

pytest.importorskip("rdkit", reason="the README's example needs RDKit (Debian: python3-rdkit)")
pytest.importorskip("matplotlib", reason="the README's example draws with matplotlib (Debian: python3-matplotlib)")


def readme_example():
    """The first Python block of the README's "Use from Python" section."""
    text = (REPO / "README.md").read_text()
    section = text[text.index("## Use from Python"):]
    return re.search(r"```python\n(.*?)```", section, re.DOTALL).group(1)


def write_ligands(path):
    """Thirty small molecules, chains with a group at their end, half of them at pIC50 7 or more."""
    groups = ["O", "N", "Cl", "C(=O)O", "c1ccccc1"]
    rows = ["chembl_id,smiles,pIC50"]
    for k in range(30):
        smiles = "C" * (k % 6 + 1) + groups[k % 5]
        rows.append(f"CHEMBL{1000 + k},{smiles},{5 + (k * 37 % 40) / 10:.2f}")
    path.write_text("\n".join(rows) + "\n")


def test_the_readme_example_runs(tmp_path):
    write_ligands(tmp_path / "ligands.csv")
    (tmp_path / "example.py").write_text(readme_example())
    environment = dict(os.environ, MPLBACKEND="Agg")
    completed = subprocess.run([sys.executable, "example.py"], cwd=tmp_path, capture_output=True, text=True,
                               env=environment)
    assert completed.returncode == 0, completed.stderr
    assert "zeli.Result(index=" in completed.stdout and "id: the index 'chembl_id'" in completed.stdout
    assert "left out: column 1 'smiles' (text)" in completed.stdout
    for written in ("Output_ZELI.csv", "compounds.png", "sweep.png"):
        assert (tmp_path / written).stat().st_size > 0
    # The best threshold's rows were found in the frame: the thresholds are its own values.
    assert "CHEMBL" in completed.stdout.split("\n", 1)[1]
