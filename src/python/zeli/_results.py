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
      scale            how the descriptors were scaled first: 'none', 'standard' or 'range'

    What the index means (summary() says it in words):
      space_agreement  the same index with each compound paired with its nearest compound in
                       the full descriptor space instead of on the axis (float; NaN as index)
      space_true_positives, space_true_negatives   its counts (int)
      chance_mean, chance_sd   the index's exact mean and standard deviation under random labels
                       with these class sizes (float; NaN when a class is empty)
      space_chance_mean, space_chance_sd   the same for space_agreement
      permutations, seed   the permutation test asked for (None without one)
      p_value, null_low, null_high   with a permutation test: the share of random labellings
                       (plus the observed one) whose index is at least this one, and the 2.5 %
                       and 97.5 % points of their indices (None without a test; NaN when a
                       class is empty)
      space_p_value, space_null_low, space_null_high   the same for space_agreement

    Per compound (read-only numpy arrays, in the order given):
      distance_sum        float32, the sum of its Euclidean distances to every compound
      mean_distance       float32, that sum divided by n - 1
      norm_mean_distance  float32, the mean rescaled to 0 (smallest) ... 1 (largest)
      activity            float32, the activity as used
      classes             'H' or 'L'
      neighbour           int64, the row of the compound it is paired with
      nearest_compound    int64, the row of its nearest compound in the full descriptor space
                          (-1 when none: a lone compound)
      nearest_distance    float32, its Euclidean distance to that compound (inf when none)
      ids                 the ids: float32 compound numbers, or strings

    to_frame() gives all of it as a pandas DataFrame (indexed as the descriptors were, when they
    came as a frame); write_report(path) writes the program's report (Output_ZELI.csv); plot()
    draws the compounds on the axis against their activity (needs matplotlib).
    """

    # The per-compound columns to_frame makes itself, from the run's own arrays, whether or not
    # the report has them yet: a compound without a nearest one must give no id, not the last.
    _SPACE_COLUMNS = ("Nearest_In_Descriptor_Space", "Descriptor_Space_Distance")

    def __init__(self, native: Any, ids: np.ndarray, threshold: float, data_set: Any = None,
                 labels: Any = None, activity_name: Optional[str] = None,
                 layout: Optional["FrameLayout"] = None, permutations: Optional[int] = None,
                 seed: Optional[int] = None) -> None:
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
        self.nearest_compound: np.ndarray = _read_only(native.nearest_compound.astype(np.int64))
        self.nearest_distance: np.ndarray = _read_only(native.nearest_distance)
        self.ids: np.ndarray = _read_only(ids)
        self.scale: str = native.scale
        self.space_agreement = float(native.space_agreement)
        self.space_true_positives: int = native.space_true_positives
        self.space_true_negatives: int = native.space_true_negatives
        self.chance_mean = float(native.chance_mean)
        self.chance_sd = float(native.chance_sd)
        self.space_chance_mean = float(native.space_chance_mean)
        self.space_chance_sd = float(native.space_chance_sd)
        self.permutations: Optional[int] = permutations
        self.seed: Optional[int] = seed if permutations else None
        self.p_value, self.null_low, self.null_high = _permutation_figures(native.permutation, permutations)
        self.space_p_value, self.space_null_low, self.space_null_high = _permutation_figures(
            native.space_permutation, permutations)

    def __len__(self) -> int:
        return len(self.activity)

    def __repr__(self) -> str:
        text = (f"zeli.Result(index={self.index:.4f}, threshold={self.threshold:g}, compounds={len(self)}, "
                f"actives={self.actives}, less_actives={self.less_actives}, "
                f"true_positives={self.true_positives}, true_negatives={self.true_negatives}; {self.summary()}")
        if self.scale != "none":
            text += f"; scale={self.scale!r}"
        return text + (f"; {self.layout.describe()})" if self.layout else ")")

    def summary(self) -> str:
        """Both indices against chance, in the words every zeli front uses:
        'ZELI 0.4511 (chance 0.497 ± 0.034; p = 0.91, 999 permutations); SpaceAgreement 0.6123
        (chance 0.498 ± 0.041; p = 0.003)'."""
        if np.isnan(self.index):
            return "ZELI undefined: a class is empty"
        own = _index_words("ZELI", self.index, self.chance_mean, self.chance_sd, self.p_value, self.permutations)
        space = _index_words("SpaceAgreement", self.space_agreement, self.space_chance_mean, self.space_chance_sd,
                             self.space_p_value, None)
        return f"{own}; {space}"

    def _repr_html_(self) -> str:
        rows = [("ZELI", f"{self.index:.4f}"), ("threshold", f"{self.threshold:g}"), ("compounds", len(self)),
                ("H (actives)", self.actives), ("L (less actives)", self.less_actives),
                ("H paired with H", self.true_positives), ("L paired with L", self.true_negatives),
                ("ZELI by chance", _chance_words(self.chance_mean, self.chance_sd))]
        if self.permutations:
            rows.append((f"p ({self.permutations} permutations, seed {self.seed})", _p_words(self.p_value)))
        rows += [("SpaceAgreement", f"{self.space_agreement:.4f}"),
                 ("SpaceAgreement by chance", _chance_words(self.space_chance_mean, self.space_chance_sd))]
        if self.permutations:
            rows.append(("SpaceAgreement p", _p_words(self.space_p_value)))
        if self.scale != "none":
            rows.append(("descriptors scaled", self.scale))
        return _html_table("zeli.Result", rows, self.layout)

    def plot(self, ax: Any = None, space_neighbours: bool = False) -> Any:
        """The compounds on the axis (norm_mean_distance, x) against their activity (y), coloured
        by class, with the threshold as a line. space_neighbours=True joins each compound to its
        nearest compound in the full descriptor space (the pair of space_agreement) with a faint
        line. Draws on `ax` (a new figure's when None) and returns the matplotlib Axes. Needs
        matplotlib."""
        from ._plots import plot_result

        return plot_result(self, ax, space_neighbours)

    def to_frame(self) -> "pandas.DataFrame":
        """A pandas DataFrame with a row per compound: id, distance_sum, mean_distance,
        norm_mean_distance, activity, class, neighbour (its row), neighbour_id, and
        Nearest_In_Descriptor_Space (the id of its nearest compound in the full descriptor space;
        None, or NaN for number ids, when it has none) and Descriptor_Space_Distance (float32; inf
        when none)."""
        import pandas

        # The report's own columns, in its order: a column the report gains appears here too. A
        # compound is given by its id; another compound than the row's own (its neighbour) also by
        # its row, under the column's key, with the id beside it under key_id.
        columns: dict[str, np.ndarray] = {}
        for key, kind, values, header in self._native.report_columns():
            if header in self._SPACE_COLUMNS:
                continue
            if kind == "number":
                columns[key] = values
            elif kind == "letter":
                columns[key] = values.astype("U1")
            elif key == "id":
                columns[key] = self.ids[values]
            else:
                columns[key] = values
                columns[key + "_id"] = self.ids[values]
        nearest, distance = self._SPACE_COLUMNS
        columns[nearest] = self._nearest_ids()
        columns[distance] = self.nearest_distance
        return pandas.DataFrame(columns, index=self._labels)

    def _nearest_ids(self) -> np.ndarray:
        """Each compound's nearest compound in descriptor space by its id: NaN (number ids) or
        None (string ids) where it has none."""
        found = self.nearest_compound >= 0
        if self.ids.dtype == np.float32:
            ids = np.full(len(self), np.nan, dtype=np.float32)
        else:
            ids = np.full(len(self), None, dtype=object)
        ids[found] = self.ids[self.nearest_compound[found]]
        return ids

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
    empty); space_agreement (float32) with space_true_positives and space_true_negatives (int64),
    the index with each compound paired with its nearest compound in the full descriptor space;
    chance_mean, chance_sd, space_chance_mean and space_chance_sd (float64), each index's exact
    mean and standard deviation under random labels with the row's class sizes. scale says how
    the descriptors were scaled first ('none', 'standard', 'range'); a permutation test is
    compute()'s, at one threshold. Each threshold is the caller's own value: a given threshold as given, else an activity
    as the input holds it (float64 for float64 input), so `frame[activity].isin(sweep.threshold)`
    finds its rows; the classes use its single-precision value, as everywhere in zeli.
    to_frame() gives them as a pandas DataFrame, plot() draws them (needs matplotlib);
    activity_name and layout as in Result.
    """

    # The arrays beside the thresholds, each the core's (_SWEEP_COLUMNS), declared for type checkers.
    actives: np.ndarray
    less_actives: np.ndarray
    true_positives: np.ndarray
    true_negatives: np.ndarray
    index: np.ndarray
    space_agreement: np.ndarray
    space_true_positives: np.ndarray
    space_true_negatives: np.ndarray
    chance_mean: np.ndarray
    chance_sd: np.ndarray
    space_chance_mean: np.ndarray
    space_chance_sd: np.ndarray

    def __init__(self, arrays: dict, threshold: np.ndarray, activity_name: Optional[str] = None,
                 layout: Optional["FrameLayout"] = None, scale: str = "none") -> None:
        self.activity_name = activity_name
        self.scale = scale
        self.layout = layout
        self.threshold: np.ndarray = _read_only(threshold)
        for name in _SWEEP_COLUMNS[1:]:
            setattr(self, name, _read_only(arrays[name]))

    def __len__(self) -> int:
        return len(self.threshold)

    def __repr__(self) -> str:
        scaled = f"; scale={self.scale!r}" if self.scale != "none" else ""
        return f"zeli.Sweep({len(self)} thresholds{scaled}" + (f"; {self.layout.describe()})" if self.layout else ")")

    def _repr_html_(self) -> str:
        rows: list[tuple[str, Any]] = [("thresholds", len(self))]
        if len(self):
            rows.append(("from … to", f"{self.threshold.min():g} … {self.threshold.max():g}"))
        if len(self) and not np.isnan(self.index).all():
            best = int(np.nanargmax(self.index))
            rows.append(("highest ZELI", f"{self.index[best]:.4f} at {self.threshold[best]:g} "
                                         f"(H {self.actives[best]}, L {self.less_actives[best]})"))
            rows.append(("there by chance", _chance_words(self.chance_mean[best], self.chance_sd[best])))
            rows.append(("SpaceAgreement there", f"{self.space_agreement[best]:.4f}"))
        if self.scale != "none":
            rows.append(("descriptors scaled", self.scale))
        return _html_table("zeli.Sweep", rows, self.layout)

    def plot(self, ax: Any = None, mark: Any = None) -> Any:
        """The index at every threshold as a step plot, with the band chance gives it (mean ± 2
        sd) and space_agreement as a second line, the class sizes on a second axis, the 0.65
        reference line and a marked threshold: `mark` (a threshold), by default the one with the
        highest index; mark=False marks none. Draws on `ax` (a new figure's when None) and returns
        the matplotlib Axes of the index. Needs matplotlib."""
        from ._plots import plot_sweep

        return plot_sweep(self, ax, mark)

    def to_frame(self) -> "pandas.DataFrame":
        """A pandas DataFrame with a row per threshold: threshold, actives, less_actives,
        true_positives, true_negatives, index, space_agreement, space_true_positives,
        space_true_negatives, chance_mean, chance_sd, space_chance_mean and space_chance_sd."""
        import pandas

        return pandas.DataFrame({name: getattr(self, name) for name in _SWEEP_COLUMNS})


# A sweep's frame: its arrays, in this order.
_SWEEP_COLUMNS = ("threshold", "actives", "less_actives", "true_positives", "true_negatives", "index",
                  "space_agreement", "space_true_positives", "space_true_negatives", "chance_mean", "chance_sd",
                  "space_chance_mean", "space_chance_sd")


def _permutation_figures(test: Optional[dict], asked: Optional[int]) -> tuple[Optional[float], ...]:
    """p, and the null's 2.5 % and 97.5 % points: None when no test was asked for, NaN when one
    was but the index has none (a class is empty)."""
    if not asked:
        return None, None, None
    if test is None:
        return float("nan"), float("nan"), float("nan")
    return float(test["p_value"]), float(test["null_low"]), float(test["null_high"])


def _chance_words(mean: float, sd: float) -> str:
    return f"{mean:.3f} ± {sd:.3f}"


def _p_words(p_value: Optional[float]) -> str:
    return f"{p_value:.2g}" if p_value is not None else ""


def _index_words(name: str, index: float, mean: float, sd: float, p_value: Optional[float],
                 permutations: Optional[int]) -> str:
    """'ZELI 0.4511 (chance 0.497 ± 0.034; p = 0.91, 999 permutations)': p only with a test, the
    count where it is said first. The command line's words (ResultInWords), to the character."""
    words = f"chance {_chance_words(mean, sd)}"
    if p_value is not None:
        words += f"; p = {_p_words(p_value)}" + (f", {permutations} permutations" if permutations else "")
    return f"{name} {index:.4f} ({words})"


def _html_table(title: str, rows: Sequence[tuple[str, Any]], layout: Optional[FrameLayout]) -> str:
    """A small HTML table of a result's figures, for Jupyter."""
    cells = "".join(f"<tr><th style='text-align:left'>{html.escape(str(name))}</th>"
                    f"<td style='text-align:right'>{html.escape(str(value))}</td></tr>" for name, value in rows)
    note = f"<p><small>{html.escape(layout.describe())}</small></p>" if layout else ""
    return f"<div><strong>{html.escape(title)}</strong><table>{cells}</table>{note}</div>"
