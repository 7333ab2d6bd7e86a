"""zeli: the ZELventicity Index (ZELI) of a QSAR data set, on numpy arrays and pandas frames.

zeli splits the compounds into two activity classes at a threshold (H: activity at or above it,
L: below), places every compound on one axis (its mean Euclidean distance to the others in
descriptor space, rescaled to 0 ... 1), pairs each compound with its nearest neighbour on that
axis and reports the mean, over both classes, of the fraction of compounds whose neighbour shares
their class. The numbers are exactly those of the zeli program, bit for bit.

    >>> import zeli
    >>> result = zeli.compute(descriptors, activity, threshold=7.0)
    >>> result.index
    >>> zeli.sweep(descriptors, activity).to_frame()

Functions: compute, sweep, read_csv. Classes: Result, Sweep, DataSet, Layout, Column, DataSetError,
SettingError, ZeliWarning.
"""

from __future__ import annotations

from . import _core
from ._arguments import MAX_COMPOUNDS  # noqa: F401  (zeli.MAX_COMPOUNDS)
from ._computing import compute, sweep
from ._errors import DataSetError, SettingError, ZeliWarning
from ._frames import _NumbersAsText
from ._layout import Column, FrameLayout, Layout
from ._reading import DataSet, Dropped, DroppedRow, read_csv
from ._results import PathLike, Result, Sweep  # noqa: F401  (PathLike: the paths zeli takes)

__all__ = [
    "compute",
    "sweep",
    "read_csv",
    "Result",
    "Sweep",
    "DataSet",
    "Layout",
    "Column",
    "FrameLayout",
    "DataSetError",
    "SettingError",
    "DroppedRow",
    "Dropped",
    "ZeliWarning",
]
__version__: str = _core.__version__

# The public names are zeli's own, wherever in the package they are written: as reprs, tracebacks
# and pickles name them (zeli.DataSetError). So is the refusal of a frame's numbers as text.
for _public in (*(globals()[name] for name in __all__), _NumbersAsText):
    _public.__module__ = __name__

# How the columns are told apart, said once in each function's help.
_HOW_COLUMNS = """How zeli tells the columns apart: by evidence, as for a file. A header name can
    say a column holds ids (CompNo, Compound ID, molregno, Name, an unnamed first column counting
    the rows), the activity (pIC50, pKi, log(1/C), ...), another activity, a measurement (IC50,
    Ki, nM, ligand efficiencies) or a class label; the values can say a column is text, true/false
    (a frame's bool), follows the activity, tracks it (correlation of 0.9 or more) or counts the
    compounds (whole numbers rising row by row). The one rule: a column becomes a descriptor
    silently only when nothing says it is something else. A column said to be something else is
    left out, and the layout says why; where the evidence only suggests it, zeli refuses to guess
    (SettingError) and names the keyword arguments that settle it: exclude=, id=, or descriptor=
    to keep the column as a descriptor. Positions count only in the order id, activity,
    descriptors, with nothing saying otherwise; without an id column the compounds are numbered
    1 ... n. Every result's layout (and its repr) says which columns were used and why."""

for _function in (compute, sweep, read_csv):
    _function.__doc__ = (_function.__doc__ or "").replace("{columns}", _HOW_COLUMNS)
