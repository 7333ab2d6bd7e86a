"""What a run gives: Result (one threshold) and Sweep (many), and the program's report."""

from __future__ import annotations

import html
import os
from typing import TYPE_CHECKING, Any, Optional, Sequence, Union

import numpy as np

from . import _core
from ._arguments import _path_bytes
from ._layout import FrameLayout


if TYPE_CHECKING:
    import pandas


PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def _read_only(array: np.ndarray) -> np.ndarray:
    array.flags.writeable = False
    return array


class Result:
    """The index at one threshold, with every compound's place and partner.

    Summary:
      index            the ZELventicity Index (float); NaN when a class is empty
      true_positives   H compounds paired with an H compound (int)
      true_negatives   L compounds paired with an L compound (int)
      actives          compounds in class H (activity >= threshold) (int)
      less_actives     compounds in class L (int)
      threshold        the threshold, as single precision holds it (float)
      activity_name    the activity's column or Series name, when it has one
      layout           a FrameLayout (which columns of a frame were used and why), or None

    Per compound (read-only numpy arrays, in the order given):
      distance_sum        float32, the sum of its Euclidean distances to every compound
      mean_distance       float32, that sum divided by n - 1
      norm_mean_distance  float32, the mean rescaled to 0 (smallest) ... 1 (largest)
      activity            float32, the activity as used
      classes             'H' or 'L'
      neighbour           int64, the row of the compound it is paired with
      ids                 the ids: float32 compound numbers, or strings

    to_frame() gives all of it as a pandas DataFrame (indexed as the descriptors were, when they
    came as a frame); write_report(path) writes the program's report (Output_ZELI.csv); plot()
    draws the compounds on the axis against their activity (needs matplotlib).
    """

    def __init__(self, native: Any, ids: np.ndarray, threshold: float, data_set: Any = None,
                 labels: Any = None, activity_name: Optional[str] = None,
                 layout: Optional["FrameLayout"] = None) -> None:
        self._native = native
        self._data_set = data_set  # the file's analysis when the arrays are a DataSet's: never written over
        self._labels = labels  # the descriptors' pandas index, for to_frame
        self.activity_name = activity_name
        self.layout = layout
        self.index = float(native.index)
        self.true_positives: int = native.true_positives
        self.true_negatives: int = native.true_negatives
        self.actives: int = native.actives
        self.less_actives: int = native.less_actives
        self.threshold = float(threshold)
        self.distance_sum: np.ndarray = _read_only(native.distance_sum)
        self.mean_distance: np.ndarray = _read_only(native.mean_distance)
        self.norm_mean_distance: np.ndarray = _read_only(native.norm_mean_distance)
        self.activity: np.ndarray = _read_only(native.activities)
        self.classes: np.ndarray = _read_only(native.labels.astype("U1"))
        self.neighbour: np.ndarray = _read_only(native.neighbour.astype(np.int64))
        self.ids: np.ndarray = _read_only(ids)

    def __len__(self) -> int:
        return len(self.activity)

    def __repr__(self) -> str:
        text = (f"zeli.Result(index={self.index:.4f}, threshold={self.threshold:g}, compounds={len(self)}, "
                f"actives={self.actives}, less_actives={self.less_actives}, "
                f"true_positives={self.true_positives}, true_negatives={self.true_negatives}")
        return text + (f"; {self.layout.describe()})" if self.layout else ")")

    def _repr_html_(self) -> str:
        rows = [("ZELI", f"{self.index:.4f}"), ("threshold", f"{self.threshold:g}"), ("compounds", len(self)),
                ("H (actives)", self.actives), ("L (less actives)", self.less_actives),
                ("H paired with H", self.true_positives), ("L paired with L", self.true_negatives)]
        return _html_table("zeli.Result", rows, self.layout)

    def plot(self, ax: Any = None) -> Any:
        """The compounds on the axis (norm_mean_distance, x) against their activity (y), coloured
        by class, with the threshold as a line. Draws on `ax` (a new figure's when None) and
        returns the matplotlib Axes. Needs matplotlib."""
        from ._plots import plot_result

        return plot_result(self, ax)

    def to_frame(self) -> "pandas.DataFrame":
        """A pandas DataFrame with a row per compound: id, distance_sum, mean_distance,
        norm_mean_distance, activity, class, neighbour (its row) and neighbour_id."""
        import pandas

        # The report's own columns, in its order: a column the report gains appears here too. A
        # compound is given by its id; another compound than the row's own (its neighbour) also by
        # its row, under the column's key, with the id beside it under key_id.
        columns: dict[str, np.ndarray] = {}
        for key, kind, values in self._native.report_columns():
            if kind == "number":
                columns[key] = values
            elif kind == "letter":
                columns[key] = values.astype("U1")
            elif key == "id":
                columns[key] = self.ids[values]
            else:
                columns[key] = values
                columns[key + "_id"] = self.ids[values]
        return pandas.DataFrame(columns, index=self._labels)

    def report_bytes(self, raw_ids: bool = False) -> bytes:
        """The report's text as write_report writes it on Linux (lines end in LF); raw_ids as there."""
        if self.ids.dtype == np.float32:
            return self._native.report_with_numbers(self.ids)
        return self._native.report_with_ids([str(id) for id in self.ids], raw_ids=bool(raw_ids))

    def write_report(self, path: PathLike, raw_ids: bool = False) -> None:
        """Writes the program's report to `path`: a row per compound, then the counts and the index.

        With ids that are numbers (the default, 1 ... n) the bytes are those of the console
        dialogue's Output_ZELI.csv; ids that are strings are written as text, as the command
        line's report (-o) writes them, quoted where they hold a comma or a quote. An id that a
        spreadsheet would run as a formula (it starts with =, +, -, @, a tab or a carriage return
        and is not a number, such as "=HYPERLINK(...)") gets a leading ' so that it shows as text;
        raw_ids=True writes every id as it is (the command line's --raw-ids). The file is
        replaced only once the new one is complete; OSError says why it could not be written.
        A path that is a data set file read_csv has read in this process, however spelled and
        whatever these arrays were made from, is refused (ValueError); so is a path with a NUL.
        """
        target = _path_bytes(path, "path")
        if self._data_set is not None and self._data_set.would_replace(target):
            raise ValueError(f"zeli: the report would replace the data set file {os.fsdecode(path)!r}, which "
                             f"these compounds were read from; write it to another path")
        # Any data set file read_csv has read is refused there too, where the report is put in place.
        _core.save_report(target, self.report_bytes(raw_ids))


class Sweep:
    """The index at many thresholds over one placement of the compounds.

    numpy arrays, a value per threshold in the order of the thresholds: threshold, actives,
    less_actives, true_positives, true_negatives (int64) and index (float32, NaN where a class is
    empty). Each threshold is the caller's own value: a given threshold as given, else an activity
    as the input holds it (float64 for float64 input), so `frame[activity].isin(sweep.threshold)`
    finds its rows; the classes use its single-precision value, as everywhere in zeli.
    to_frame() gives them as a pandas DataFrame, plot() draws them (needs matplotlib);
    activity_name and layout as in Result.
    """

    def __init__(self, arrays: dict, threshold: np.ndarray, activity_name: Optional[str] = None,
                 layout: Optional["FrameLayout"] = None) -> None:
        self.activity_name = activity_name
        self.layout = layout
        self.threshold: np.ndarray = _read_only(threshold)
        self.actives: np.ndarray = _read_only(arrays["actives"])
        self.less_actives: np.ndarray = _read_only(arrays["less_actives"])
        self.true_positives: np.ndarray = _read_only(arrays["true_positives"])
        self.true_negatives: np.ndarray = _read_only(arrays["true_negatives"])
        self.index: np.ndarray = _read_only(arrays["index"])

    def __len__(self) -> int:
        return len(self.threshold)

    def __repr__(self) -> str:
        return f"zeli.Sweep({len(self)} thresholds" + (f"; {self.layout.describe()})" if self.layout else ")")

    def _repr_html_(self) -> str:
        rows: list[tuple[str, Any]] = [("thresholds", len(self))]
        if len(self):
            rows.append(("from … to", f"{self.threshold.min():g} … {self.threshold.max():g}"))
        if len(self) and not np.isnan(self.index).all():
            best = int(np.nanargmax(self.index))
            rows.append(("highest ZELI", f"{self.index[best]:.4f} at {self.threshold[best]:g} "
                                         f"(H {self.actives[best]}, L {self.less_actives[best]})"))
        return _html_table("zeli.Sweep", rows, self.layout)

    def plot(self, ax: Any = None, mark: Any = None) -> Any:
        """The index at every threshold as a step plot, the class sizes on a second axis, the 0.65
        reference line and a marked threshold: `mark` (a threshold), by default the one with the
        highest index; mark=False marks none. Draws on `ax` (a new figure's when None) and returns
        the matplotlib Axes of the index. Needs matplotlib."""
        from ._plots import plot_sweep

        return plot_sweep(self, ax, mark)

    def to_frame(self) -> "pandas.DataFrame":
        """A pandas DataFrame with a row per threshold: threshold, actives, less_actives,
        true_positives, true_negatives and index."""
        import pandas

        return pandas.DataFrame({
            "threshold": self.threshold,
            "actives": self.actives,
            "less_actives": self.less_actives,
            "true_positives": self.true_positives,
            "true_negatives": self.true_negatives,
            "index": self.index,
        })


def _html_table(title: str, rows: Sequence[tuple[str, Any]], layout: Optional[FrameLayout]) -> str:
    """A small HTML table of a result's figures, for Jupyter."""
    cells = "".join(f"<tr><th style='text-align:left'>{html.escape(str(name))}</th>"
                    f"<td style='text-align:right'>{html.escape(str(value))}</td></tr>" for name, value in rows)
    note = f"<p><small>{html.escape(layout.describe())}</small></p>" if layout else ""
    return f"<div><strong>{html.escape(title)}</strong><table>{cells}</table>{note}</div>"
