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

import errno
import html
import json
import numbers
import re
import os
import sys
import time
import warnings
from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _core

if TYPE_CHECKING:
    import pandas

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

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

# Class counts stay exact in single precision up to 2^24 compounds.
MAX_COMPOUNDS: int = _core.MAX_COMPOUNDS
_MAX_DESCRIPTORS: int = _core.MAX_DESCRIPTORS
_FLOAT32_MAX = float(np.finfo(np.float32).max)


class ZeliWarning(UserWarning):
    """What a result may hide though it was computed exactly: an empty class (the index is then
    NaN), a class of one compound, activities that look like ids, ids that single precision can't
    tell apart or that repeat, every compound at one mean distance, and what the reader noticed in
    a file (a descriptor equal to the activity, constant descriptors, ...). Where a keyword
    argument of read_csv would change it, the warning says which."""


# ---- Remedies: the core's ways out, as keyword arguments ----

# The keywords that choose a column, and those of them that take a list of columns.
_COLUMN_KEYWORDS = ("id", "activity", "exclude", "descriptor")
_LIST_KEYWORDS = ("exclude", "descriptor")


def _column_words(keyword: str, column: tuple[int, Any], by_name: bool) -> str:
    position, name = column
    value: Union[str, int] = name if by_name else position
    return f"{keyword}=[{value!r}]" if keyword in _LIST_KEYWORDS else f"{keyword}={value!r}"


def _spell(remedy: tuple, alongside: Sequence[tuple] = (), header_names: Sequence[str] = ()) -> str:
    """A remedy (keyword, value, effect) as the keyword argument to pass: exclude=['smiles'],
    id=3, delimiter=';', missing='drop-rows', header=False. A column goes by its name unless the
    name is empty or also names another column (of the header, or among the remedies beside it),
    where only its position is sure."""
    keyword, value, _ = remedy
    if keyword in _COLUMN_KEYWORDS:
        if value is None:
            return f"{keyword}=..."  # the caller is to choose the column
        position, name = value
        others = [other[1][0] for other in alongside
                  if other[0] in _COLUMN_KEYWORDS and other[1] is not None and other[1][1] == name]
        shared = any(other != position for other in others) or list(header_names).count(name) > 1
        return _column_words(keyword, value, by_name=bool(name) and not shared)
    if keyword == "na":
        mark, policy = value  # the policy to give with it where the one given refuses missing values
        return f"na=[{mark!r}], missing={policy!r}" if policy else f"na=[{mark!r}]"
    return f"{keyword}={value!r}"


def _spell_among(remedy: tuple, alongside: Sequence[tuple]) -> str:
    return _spell(remedy, alongside)


def _remedies_sentence(remedies: Sequence[tuple], header_names: Sequence[str] = ()) -> str:
    """"exclude=['smiles'] leaves it out; id='smiles' takes it as the ids", as the core joins them."""
    return "; ".join(f"{_spell(remedy, remedies, header_names)} {remedy[2]}".rstrip() for remedy in remedies)


def _remedy_list(remedies: Sequence[tuple], header_names: Sequence[str] = ()) -> tuple[str, ...]:
    return tuple(_spell(remedy, remedies, header_names) for remedy in remedies)


def _finding_text(finding: tuple, header_names: Sequence[str] = ()) -> str:
    text, remedies = finding
    sentence = _remedies_sentence(remedies, header_names)
    return f"{text}; {sentence}" if sentence else text


def _warn_findings(findings: Sequence[tuple], header_names: Sequence[str] = ()) -> None:
    for finding in findings:
        warnings.warn(_finding_text(finding, header_names), ZeliWarning, stacklevel=3)


class DataSetError(ValueError):
    """A data set file that zeli can't read: where, what was found and what was expected.

    Attributes (of the first error; `errors` holds every listed one, each a DataSetError):
      file      the file's name as given
      line      1-based line of the file (the header is line 1); 0 when there is none
      field     1-based field of the record; 0 when the problem concerns no one field
      column    the header's name of that field ('' when there is none)
      found     what stands there, as the message shows it ('"abc"', 'the end of the file')
      expected  what should stand there ('a number')
      hint      a sentence on the likely cause ('' when there is none)
      remedies  the keyword arguments of read_csv that would read the file as meant, each as
                it is passed ("missing='drop-rows'"); the message says what each does
    str() is the whole message: the first error with its hint and remedies, then the others,
    then a count of every error by column.
    """

    def __init__(self, message: str, file: str = "", line: int = 0, field: int = 0, column: str = "",
                 found: str = "", expected: str = "", hint: str = "", remedies: Sequence[str] = (),
                 errors: Sequence["DataSetError"] = ()) -> None:
        super().__init__(message)
        self.file = file
        self.line = line
        self.field = field
        self.column = column
        self.found = found
        self.expected = expected
        self.hint = hint
        self.remedies = tuple(remedies)
        self.errors: tuple[DataSetError, ...] = tuple(errors) if errors else (self,)

    def __str__(self) -> str:
        return str(self.args[0])


class SettingError(ValueError):
    """read_csv's keyword arguments don't fit the file, or the file leaves a choice open that
    only they can settle (two columns named as activities): nothing was read.

    Attributes: setting (the keyword: 'id', 'activity', 'exclude', 'delimiter', 'decimal_comma',
    'header'), given (the setting as passed, "id='nope'", or the keyword when it was not passed),
    problem (the rest of the sentence) and remedies (keyword arguments that settle it, each as
    passed: "activity='pIC50'"). str() says all of it, with what each remedy does.
    """

    def __init__(self, message: str, setting: str, given: str, problem: str, remedies: Sequence[str]) -> None:
        super().__init__(message)
        self.setting = setting
        self.given = given
        self.problem = problem
        self.remedies = tuple(remedies)


class DroppedRow(NamedTuple):
    """A record that missing='drop-rows' left out: its line in the file and its id."""

    line: int
    id: str


class Dropped(NamedTuple):
    """What missing='drop-columns' or 'drop-rows' left out."""

    columns: tuple[str, ...]
    rows: tuple[DroppedRow, ...]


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

    def report_bytes(self) -> bytes:
        """The report's text as write_report writes it on Linux (lines end in LF)."""
        if self.ids.dtype == np.float32:
            return self._native.report_with_numbers(self.ids)
        return self._native.report_with_ids([str(id) for id in self.ids])

    def write_report(self, path: PathLike) -> None:
        """Writes the program's report to `path`: a row per compound, then the counts and the index.

        With ids that are numbers (the default, 1 ... n) the bytes are those of the console
        dialogue's Output_ZELI.csv; ids that are strings are written as text, as the command
        line's report (-o) writes them, quoted where they hold a comma or a quote. The file is
        replaced only once the new one is complete; OSError says why it could not be written.
        A path that is the data set file read_csv read these arrays from, however spelled, is
        refused (ValueError) before anything is written.
        """
        encoded = _path_bytes(path)
        if self._data_set is not None and self._data_set.would_replace(encoded):
            raise ValueError(f"zeli: the report would replace the data set file {os.fsdecode(path)!r}, which "
                             f"these compounds were read from; write it to another path")
        # Any data set file read_csv has read is refused there too, where the report is put in place.
        _core.save_report(encoded, self.report_bytes())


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


class Column(NamedTuple):
    """A column and why it plays its part: position (1-based; 0 when no column gives the ids),
    name (the header's or the frame's; '' without one) and reason, in the one spelling every
    front of zeli gives:
      'given'                a keyword argument chose it
      'position'             the id first and the activity right after it, nothing saying otherwise
      'activity name'        its name says it holds activities (pIC50, pKi, log(1/C), ...)
      'id name'              its name says it holds ids (CompNo, Compound ID, molregno, Name, ...)
      'first text column'    the id: the first column of text
      'numbered'             no column is the id: the compounds are numbered 1 ... n
      'index'                the ids are the frame's index (a frame only)
      'confirmed'            descriptor= keeps it as a descriptor
    and, for a column left out:
      'text'                 text is no descriptor
      'row index'            an unnamed first column counting the records, as pandas writes its index
      'another activity'     its name says it holds activities, and another column is the activity
      'measurement'          its name says it is a measurement (IC50, Ki, nM, a ligand efficiency)
      'class label'          its name says it is a class or a split (class, active, set, fold)
      'follows the activity' its values rise or fall with the activity in every compound
      'true/false'           a frame's bool column
    """

    position: int
    name: str
    reason: str

    def __str__(self) -> str:
        if self.position == 0:
            return "1 ... n (no id column)" if self.reason == "numbered" else f"no column ({self.reason})"
        named = f" {self.name!r}" if self.name else ""
        return f"column {self.position}{named} ({self.reason})"


def _column_of(entry: dict, names: Optional[Sequence[str]] = None) -> Column:
    """A column of the core's layout (JSON: position 1-based or null, name, role, reason); with
    `names`, named as the caller's own columns are (a frame's labels)."""
    position = entry["position"] or 0
    name = names[position - 1] if names is not None and position else entry["name"]
    return Column(position, name, entry["reason"])


def _columns_words(columns: Sequence[Column]) -> str:
    return ", ".join(str(column) for column in columns)


# The core's names of the encodings, as Python's codecs spell them.
_ENCODINGS = {"UTF-8": "utf-8", "UTF-8 with BOM": "utf-8-sig", "UTF-16 LE": "utf-16-le", "UTF-16 BE": "utf-16-be"}


@dataclass(frozen=True)
class Layout:
    """How read_csv read a file: the columns it used and why, and how the file is written.

      id, activity      Column (the id's position is 0 when no column gives the ids: reason
                        'numbered', the compounds are numbered 1 ... n)
      left_out          the columns that are neither descriptors nor chosen (tuple of Column)
      confirmed         the descriptors that descriptor= kept whatever else suggested (tuple of Column)
      delimiter         the delimiter; delimiter_detected: told from line 1 (not given)
      decimal_comma     numbers written 6,5; decimal_comma_detected: told from the file
      encoding          'utf-8', 'utf-8-sig', 'utf-16-le' or 'utf-16-be'
      header            line 1 is the header
      columns, compounds, descriptors   counts (descriptors: after missing='drop-columns')
    """

    id: Column
    activity: Column
    left_out: tuple[Column, ...]
    delimiter: str
    delimiter_detected: bool
    decimal_comma: bool
    decimal_comma_detected: bool
    encoding: str
    header: bool
    columns: int
    compounds: int
    descriptors: int
    confirmed: tuple[Column, ...] = ()

    @classmethod
    def _from_core(cls, layout: dict, compounds: int) -> "Layout":
        return cls(id=_column_of(layout["id"]), activity=_column_of(layout["activity"]),
                   left_out=tuple(_column_of(column) for column in layout["left_out"]),
                   confirmed=tuple(_column_of(column) for column in layout["confirmed"]),
                   delimiter=layout["delimiter"], delimiter_detected=layout["delimiter_detected"],
                   decimal_comma=layout["decimal_comma"], decimal_comma_detected=layout["decimal_comma_detected"],
                   encoding=_ENCODINGS.get(layout["encoding"], layout["encoding"]), header=layout["header"],
                   columns=layout["columns"], compounds=compounds, descriptors=layout["descriptors"])

    def describe(self) -> str:
        """"id: column 2 'name' (first text column); activity: ...; left out: ..."."""
        text = f"id: {self.id}; activity: {self.activity}"
        if self.left_out:
            text += f"; left out: {_columns_words(self.left_out)}"
        if self.confirmed:
            text += f"; kept as descriptors: {_columns_words(self.confirmed)}"
        return text


@dataclass(frozen=True)
class FrameLayout:
    """Which columns of a pandas DataFrame a run used and why, by the rules read_csv applies to a
    file's columns (see compute).

      id            the id's Column; position 0 when the ids are not a column: reason 'index' (the
                    frame's index, when it names the rows) or 'numbered' (1 ... n)
      activity      the activity's Column
      left_out      the columns that are neither descriptors nor chosen (tuple of Column), with
                    why each was left out
      descriptors   the descriptors' names, in the frame's order
      confirmed     the descriptors that descriptor= kept whatever else suggested (tuple of Column)
      dropped_columns   the descriptors that missing='drop-columns' left out (their names)
      dropped_rows      the rows that missing='drop-rows' left out (their labels)
    Positions are 1-based, counting the frame's columns (the index is no column).
    """

    id: Column
    activity: Column
    left_out: tuple[Column, ...]
    descriptors: tuple[str, ...]
    confirmed: tuple[Column, ...] = ()
    dropped_columns: tuple[str, ...] = ()
    dropped_rows: tuple[Any, ...] = ()

    def describe(self) -> str:
        """"id: the index; activity: column 5 'pIC50' (given); left out: ...; 200 descriptors"."""
        if self.id.reason == "index":
            text = f"id: the index{f' {self.id.name!r}' if self.id.name else ''}"
        else:
            text = f"id: {self.id}"
        text += f"; activity: {self.activity}"
        if self.left_out:
            text += f"; left out: {_columns_words(self.left_out)}"
        if self.confirmed:
            text += f"; kept as descriptors: {_columns_words(self.confirmed)}"
        if self.dropped_columns:
            text += f"; dropped for missing values: {_few(self.dropped_columns)}"
        if self.dropped_rows:
            count = len(self.dropped_rows)
            text += f"; {count} row{'' if count == 1 else 's'} dropped for missing values ({_few(self.dropped_rows)})"
        count = len(self.descriptors)
        return text + f"; {count} descriptor{'' if count == 1 else 's'}"


def _html_table(title: str, rows: Sequence[tuple[str, Any]], layout: Optional[FrameLayout]) -> str:
    """A small HTML table of a result's figures, for Jupyter."""
    cells = "".join(f"<tr><th style='text-align:left'>{html.escape(str(name))}</th>"
                    f"<td style='text-align:right'>{html.escape(str(value))}</td></tr>" for name, value in rows)
    note = f"<p><small>{html.escape(layout.describe())}</small></p>" if layout else ""
    return f"<div><strong>{html.escape(title)}</strong><table>{cells}</table>{note}</div>"


class DataSet:
    """A data set file as read_csv reads it.

      ids               numpy array of str: each compound's id as the file writes it
      activity          float32 numpy array (n)
      descriptors       float32 numpy array (n × d), C-contiguous: compute uses it without a copy
      descriptor_names  the descriptors' header names (list of str)
      id_column, activity_column   the header names of those columns
      layout            which columns were used and why, the delimiter, decimal mark and encoding
      findings          what the file may hide, as the warnings said it (tuple of str)
      dropped           what missing='drop-columns' or 'drop-rows' left out (a Dropped)
      file              the file's name as given

    A Result computed from these arrays refuses to write its report over this file.
    """

    def __init__(self, file: str, native: Any) -> None:
        fields = native.fields()
        self.file = file
        self._native = native
        self.ids: np.ndarray = np.array(fields["ids"], dtype=object)
        self.activity: np.ndarray = fields["activity"]
        self.descriptors: np.ndarray = fields["descriptors"]
        self.descriptor_names: list[str] = list(fields["descriptor_names"])
        self.id_column: str = fields["id_column"]
        self.activity_column: str = fields["activity_column"]
        self.layout = Layout._from_core(json.loads(fields["layout"]), len(self.ids))
        self._column_names: tuple[str, ...] = tuple(fields["column_names"])
        self._findings: list[tuple] = fields["findings"]
        self.findings: tuple[str, ...] = tuple(_finding_text(finding, self._column_names)
                                               for finding in self._findings)
        self.dropped = Dropped(tuple(fields["dropped_columns"]),
                               tuple(DroppedRow(line, id) for line, id in fields["dropped_rows"]))

    def __len__(self) -> int:
        return len(self.ids)

    def __repr__(self) -> str:
        count = len(self.descriptor_names)
        return (f"zeli.DataSet({self.file!r}: {len(self)} compounds, {count} "
                f"descriptor{'' if count == 1 else 's'}; {self.layout.describe()})")


def _source_data_set(*arrays: np.ndarray) -> Any:
    """The analysis of the file that read_csv read, when one of `arrays` is (a view of) a
    DataSet's array; else None."""
    for array in arrays:
        base: Any = array
        while isinstance(base, np.ndarray):
            base = base.base
        if isinstance(base, _core.NativeDataSet):
            return base
    return None


# ---- Arguments ----

def _float32_array(values: Any, what: str) -> np.ndarray:
    """`values` as a float32 C-contiguous array: itself when it is one (no copy), else converted,
    each value rounded to the nearest single-precision value."""
    array = np.asarray(values)
    if array.dtype == np.float32 and array.flags.c_contiguous and array.flags.aligned:
        return array
    if array.dtype.kind not in "biufO":
        raise TypeError(f"{what} must hold numbers, not {array.dtype} values{_text_place(values)}")
    try:
        # Values beyond single precision become infinite here, and are refused below with the
        # value as given.
        with np.errstate(over="ignore", invalid="ignore"):
            return np.ascontiguousarray(array, dtype=np.float32)
    except (TypeError, ValueError) as error:
        raise TypeError(f"{what} must hold numbers: {error}{_text_place(values)}") from None


def _text_place(values: Any) -> str:
    """': column 'smiles' (column 3) holds text, such as 'CCO' in row 0', for the first value of a
    frame or Series that is not a number; '' for other containers (numpy names no columns)."""
    if not _is_pandas(values):
        return ""
    frame = values.to_frame() if values.ndim == 1 else values
    for position, (name, column) in enumerate(frame.items()):
        if column.dtype.kind in "biuf":
            continue
        for row, value in enumerate(column.to_numpy()):
            try:
                np.float32(value)
            except (TypeError, ValueError):
                where = f"column {name!r} (column {position + 1})" if values.ndim == 2 else "it"
                return (f": {where} holds text, such as {value!r} in row {_row_words(frame.index, row)}; "
                        f"pass the frame with activity='...' to leave text columns out, or select the numeric "
                        f"columns (select_dtypes('number'))")
    return ""


def _row_words(index: Any, row: int) -> str:
    """'3' for a plain 0 ... n-1 index; "3 (label 'CHEMBL25')" for labels."""
    if index is None or _plain_range(index):
        return str(row)
    return f"{row} (label {index[row]!r})"


def _column_name(source: Any, column: int) -> str:
    """' (name)' for a column of a pandas DataFrame, else ''."""
    columns = getattr(source, "columns", None)
    if columns is None or column >= len(columns):
        return ""
    return f" ({columns[column]!r})"


def _refuse_non_finite(array: np.ndarray, source: Any, what: str, advice: str = "") -> None:
    """ValueError naming the first NaN or infinite value by its 0-based row (and column); `advice`
    (what the caller may do) replaces the general one."""
    flat = _core.first_non_finite(array)
    if flat < 0:
        return
    place = np.unravel_index(flat, array.shape)
    original = np.asarray(source)
    value = original[place] if original.shape == array.shape else array[place]
    try:
        finite_as_given = bool(np.isfinite(float(value)))
    except (TypeError, ValueError):
        finite_as_given = False
    row = _row_words(_index_of(source), int(place[0]))
    if array.ndim == 2:
        where = f"row {row}, column {place[1]}{_column_name(source, int(place[1]))}"
    else:
        where = f"row {row}"
    if finite_as_given:
        raise ValueError(f"{what} at {where} is {value!r}, beyond single precision (about ±3.4e38)")
    if advice:
        raise ValueError(f"{what} at {where} is {value!r}{advice}")
    raise ValueError(f"{what} at {where} is {value!r}: zeli needs a finite number there "
                     f"(drop or fill the rows or columns that hold NaN or infinite values first)")


def _descriptor_matrix(descriptors: Any, source: Any = None) -> np.ndarray:
    """The descriptors, checked; `source` is what they were taken from (a frame), for messages."""
    source = descriptors if source is None else source
    matrix = _float32_array(descriptors, "descriptors")
    if matrix.ndim != 2:
        raise ValueError(f"descriptors must be 2-D, compounds × descriptors, not of shape {matrix.shape}")
    n, d = matrix.shape
    if n < 1:
        raise ValueError("descriptors must hold at least one compound (a row)")
    if n > MAX_COMPOUNDS:
        raise ValueError(f"descriptors hold {n} compounds; zeli takes at most {MAX_COMPOUNDS}, "
                         f"so that the class counts stay exact")
    if d > _MAX_DESCRIPTORS:
        raise ValueError(f"descriptors hold {d} columns; zeli takes at most {_MAX_DESCRIPTORS}")
    _refuse_non_finite(matrix, source, "descriptors")
    return matrix


def _activity_vector(activity: Any, n: int) -> np.ndarray:
    vector = _float32_array(activity, "activity")
    if vector.ndim != 1 or len(vector) != n:
        raise ValueError(f"activity must be 1-D with a value per compound ({n}), not of shape {vector.shape}")
    _refuse_non_finite(vector, activity, "activity")
    return vector


def _threshold_value(threshold: Any, what: str = "threshold") -> np.float32:
    if not _is_number(threshold):
        raise TypeError(f"the {what} must be a number, not {type(threshold).__name__}")
    value = float(threshold)
    if not np.isfinite(value):
        raise ValueError(f"the {what} must be a finite number, not {value!r}")
    with np.errstate(over="ignore"):
        rounded = np.float32(value)
    if not np.isfinite(rounded):
        raise ValueError(f"the {what} {value!r} is beyond single precision (about ±3.4e38)")
    return rounded


def _is_number(value: Any) -> bool:
    return isinstance(value, (numbers.Real, np.number)) and not isinstance(value, (bool, np.bool_))


def _id_array(ids: Any, n: int) -> np.ndarray:
    """The ids as held: float32 compound numbers (None: 1 ... n), or an object array of str."""
    if ids is None:
        return np.arange(1, n + 1, dtype=np.float32)  # exact: n is at most 2^24
    if isinstance(ids, (str, bytes)):
        raise TypeError("ids must be a sequence of ids, one per compound, not a single string")
    # A list is judged by its items: numpy would turn ["a", 2] into two strings.
    items = np.asarray(ids) if hasattr(ids, "dtype") else np.array(list(ids), dtype=object)
    if items.ndim != 1 or len(items) != n:
        raise ValueError(f"ids must hold one id per compound ({n}), not shape {items.shape}")
    if items.dtype.kind == "U" or (items.dtype.kind == "O" and all(isinstance(id, str) for id in items)):
        return np.array([str(id) for id in items], dtype=object)
    if items.dtype.kind == "O" and not all(_is_number(id) for id in items):
        raise TypeError("ids must be all strings or all numbers")
    if items.dtype.kind not in "iufO":
        raise TypeError(f"ids must be strings or numbers, not {items.dtype} values")
    numbers32 = _float32_array(items, "ids")
    _refuse_non_finite(numbers32, items, "ids")
    return numbers32


def _thread_count(threads: Optional[int]) -> int:
    if threads is None:
        return 0
    if isinstance(threads, bool) or not isinstance(threads, (int, np.integer)) or threads < 1:
        raise ValueError(f"threads must be a whole number of threads, 1 or more (or None for every processor), "
                         f"not {threads!r}")
    return int(threads)


class _ProgressBar:
    """The distance stage's progress, drawn on sys.stderr as it is when the run starts (a
    terminal, or a notebook's output): a bar, the percentage done and the time left."""

    _WIDTH = 30
    _REDRAW_SECONDS = 0.2

    def __init__(self) -> None:
        self._stream = sys.stderr
        self._start = time.monotonic()
        self._last_drawn = -1.0
        self._drawn = False

    def __call__(self, fraction: float) -> None:
        now = time.monotonic()
        if fraction < 1.0 and now - self._last_drawn < self._REDRAW_SECONDS:
            return
        self._last_drawn = now
        elapsed = now - self._start
        filled = int(fraction * self._WIDTH)
        line = f"\r  Distances [{'#' * filled}{'.' * (self._WIDTH - filled)}] {int(fraction * 100):3d}%  "
        if fraction >= 1.0:
            line += f"done in {elapsed:.1f} s   "
        elif fraction > 0.0:
            line += f"about {elapsed * (1.0 - fraction) / fraction:.0f} s left   "
        self._stream.write(line)
        self._stream.flush()
        self._drawn = True

    def close(self) -> None:
        if self._drawn:
            self._stream.write("\n")
            self._stream.flush()


def _run_with_progress(progress: bool, run: Any) -> Any:
    bar = _ProgressBar() if progress else None
    try:
        return run(bar)
    finally:
        if bar is not None:
            bar.close()


def _warn(messages: Sequence[str]) -> None:
    for message in messages:
        warnings.warn(message, ZeliWarning, stacklevel=3)


def _text_ids(id_array: np.ndarray) -> list[str]:
    """String ids for the core, which finds those that repeat; numbers stay with the package."""
    return [] if id_array.dtype == np.float32 else [str(id) for id in id_array]


# ---- pandas: labels, not positions ----

def _is_pandas(value: Any) -> bool:
    return type(value).__module__.split(".")[0] == "pandas"


def _index_of(value: Any) -> Any:
    """The index of a pandas Series or DataFrame (labels that name its rows), else None."""
    if _is_pandas(value) and hasattr(value, "reindex") and hasattr(value, "index"):
        return value.index
    return None


def _plain_range(index: Any) -> bool:
    """A RangeIndex 0 ... n-1: rows counted, not named."""
    return type(index).__name__ == "RangeIndex" and index.start == 0 and index.step == 1


def _few(labels: Any, shown: int = 3) -> str:
    items = list(labels)
    text = ", ".join(repr(label) for label in items[:shown])
    return text + (f" and {len(items) - shown} more" if len(items) > shown else "")


def _matched(value: Any, index: Any, what: str) -> Any:
    """`value` in the order of the descriptors' `index`, matched by label when it is a Series or
    frame of its own; anything else is taken in the order given. Labels that don't match, or
    that repeat, are refused: matching them by position could pair a compound with another's
    activity."""
    own = _index_of(value)
    if own is None or own.equals(index):
        return value
    for labels, whose in ((own, f"{what}'s"), (index, "the descriptors'")):
        if not labels.is_unique:
            raise ValueError(f"{what} is matched to the descriptors by label, but {whose} index has labels that "
                             f"repeat ({_few(labels[labels.duplicated()].unique())}); give each row a label of "
                             f"its own, or pass {what} as .to_numpy() to take it in the descriptors' order")
    missing = index.difference(own, sort=False)
    extra = own.difference(index, sort=False)
    if len(missing) or len(extra):
        parts = []
        if len(missing):
            parts.append(f"{len(missing)} of the descriptors' labels are not in {what}'s index ({_few(missing)})")
        if len(extra):
            parts.append(f"{len(extra)} of {what}'s labels are not among the descriptors' ({_few(extra)})")
        raise ValueError(f"{what} is matched to the descriptors by label, and " + "; ".join(parts) +
                         f": select the same rows in both, or pass {what} as .to_numpy() to take it in the "
                         f"descriptors' order")
    return value.reindex(index)


def _name_of(value: Any) -> Optional[str]:
    """A Series' name, as a plot labels its axis."""
    name = getattr(value, "name", None) if _is_pandas(value) else None
    return None if name is None else str(name)


class _Compounds(NamedTuple):
    """The arguments of a run, checked and in one order: what the core takes, and what the
    package gives back in the caller's terms."""

    matrix: np.ndarray
    activities: np.ndarray
    activity_given: Any  # the activity values in the descriptors' order, as the caller holds them
    ids: Any
    descriptor_names: list[str]
    descriptor_columns: list[int]
    labels: Any  # the descriptors' pandas index, or None
    activity_name: Optional[str]
    layout: Optional[FrameLayout]


def _is_column_choice(descriptors: Any, activity: Any) -> bool:
    """activity names a column (None: the one named as an activity) rather than holding values:
    a str, an int, or a tuple that labels a column of a frame whose columns are a MultiIndex."""
    if isinstance(activity, tuple):
        columns = getattr(descriptors, "columns", None)
        return type(columns).__name__ == "MultiIndex" and activity in columns
    return activity is None or isinstance(activity, str) or (
        isinstance(activity, (int, np.integer)) and not isinstance(activity, (bool, np.bool_)))


def _compounds(descriptors: Any, activity: Any, ids: Any, id: Any = None, exclude: Any = (), descriptor: Any = (),
               missing: str = "error") -> _Compounds:
    """The compounds of either form: a frame with its activity (and id) as column choices, or
    descriptors and activity values apart."""
    if missing not in _MISSING_POLICIES:
        raise ValueError(f"missing takes 'error', 'drop-columns' or 'drop-rows', not {missing!r}")
    if _is_column_choice(descriptors, activity):
        return _frame_compounds(descriptors, _FrameChoices(id, activity, exclude, descriptor), ids, missing)
    if id is not None or _choices_list(exclude) or _choices_list(descriptor) or missing != "error":
        raise TypeError("id= and exclude= choose columns of a DataFrame whose activity is a column too, as "
                        "descriptor= does, and missing= applies to its descriptors: pass activity as the column's "
                        "name (activity='pIC50'), or leave them out")
    return _array_compounds(descriptors, activity, ids)


_MISSING_POLICIES = ("error", "drop-columns", "drop-rows")


def _unmatchable(value: Any, what: str) -> None:
    """Refuses a Series whose labels name its rows when the descriptors have none to match them
    with: taking it by position would pair each compound with whatever row stands there."""
    index = _index_of(value)
    if index is not None and not _plain_range(index):
        raise ValueError(f"{what} is a Series whose index labels its rows ({_few(index)}), but the descriptors "
                         f"have no labels to match them with: pass the descriptors as a DataFrame with the same "
                         f"index, or {what} as .to_numpy() to take it in the descriptors' order")


def _array_compounds(descriptors: Any, activity: Any, ids: Any) -> _Compounds:
    index = _index_of(descriptors)
    if index is None:
        _unmatchable(activity, "activity")
        _unmatchable(ids, "ids")
    else:
        activity = _matched(activity, index, "activity")
        if ids is not None:
            ids = _matched(ids, index, "ids")
        elif not _plain_range(index):
            ids = _index_ids(index)
    matrix = _descriptor_matrix(descriptors)
    activities = _activity_vector(activity, matrix.shape[0])
    names: list[str] = []
    if getattr(descriptors, "ndim", 0) == 2 and hasattr(descriptors, "columns"):
        # A frame's names let the core say which descriptor holds the activity, or never varies.
        names = [str(name) for name in descriptors.columns]
    return _Compounds(matrix, activities, activity, ids, names, list(range(len(names))), index,
                      _name_of(activity), None)


def _index_ids(index: Any) -> Any:
    """The ids an index gives: its labels, as text where they are neither text nor numbers (dates,
    periods, a MultiIndex's tuples, whose levels are joined by '/')."""
    if type(index).__name__ == "MultiIndex":
        return np.array(["/".join(str(level) for level in label) for label in index], dtype=object)
    if index.dtype.kind in "iuf" or (index.dtype.kind == "O" and all(isinstance(label, str) for label in index)):
        return index
    return np.array(index.astype(str), dtype=object)


# ---- A frame's columns, told apart by the rules a file's are ----

class _FrameChoices(NamedTuple):
    """The columns the caller chose, as given: id=, activity=, exclude= and descriptor=."""

    id: Any
    activity: Any
    exclude: Any
    descriptor: Any

    def arguments(self) -> dict:
        return {"id": self.id, "activity": self.activity, "exclude": self.exclude, "descriptor": self.descriptor}


def _label_text(label: Any) -> Any:
    """A column's label as remedies spell it: a tuple (a MultiIndex column) as it is, any other
    label as its text, which names it (a number as text is a name: '1' is the column labelled 1)."""
    return label if isinstance(label, tuple) else str(label)


def _evidence_name(label: Any, position: int) -> str:
    """What the core reads a column's name by: the header name a file would hold. pandas names a
    header's empty field 'Unnamed: k' (k its 0-based place), which was no name at all, so that an
    unnamed first column counting the records is a row index here as in the file; a MultiIndex
    column goes by its last level."""
    if isinstance(label, tuple):
        levels = [str(level) for level in label if str(level) and not str(level).startswith("Unnamed: ")]
        return levels[-1] if levels else ""
    text = str(label)
    return "" if text == f"Unnamed: {position}" else text


def _parses_as_number(value: Any) -> bool:
    try:
        float(value)
    except (TypeError, ValueError):
        return False
    return True


def _is_missing(value: Any) -> bool:
    if value is None:
        return True
    try:
        return bool(value != value) or value is getattr(_pandas(), "NA", None)
    except (TypeError, ValueError):
        return value is getattr(_pandas(), "NA", None)


def _pandas() -> Any:
    import pandas

    return pandas


def _column_kind(column: Any) -> str:
    """What a frame's column holds for telling the columns apart, as a file's first record would
    say: 'true/false' (bool), 'numbers' (ints and floats, nullable or not, or text that reads as a
    number in the first row, which is refused later if the column is to be used as numbers) or
    'text'."""
    kind = column.dtype.kind
    if kind == "b":
        return "true/false"
    if kind in "iuf":
        return "numbers"
    if kind != "O":
        return "text"  # dates, durations, categories: no descriptor
    present = [value for value in column.head(100) if not _is_missing(value)]
    if present and all(isinstance(value, (bool, np.bool_)) for value in present):
        return "true/false"
    first = column.iloc[0]
    if _is_missing(first) or (_is_number(first)) or (isinstance(first, str) and _parses_as_number(first)):
        return "numbers"
    return "text"


def _first_value(column: Any, kind: str) -> float:
    """The first row's number, which tells a count of the records from a descriptor in an unnamed
    first column."""
    if kind != "numbers":
        return 0.0
    try:
        with np.errstate(over="ignore", invalid="ignore"):
            return float(np.float32(float(column.iloc[0])))
    except (TypeError, ValueError):
        return float("nan")


def _find_frame_column(frame: Any, choice: Any, keyword: str, list_keyword: bool) -> int:
    """The 1-based position of the column `choice` names: an int is a position, a str a name (of a
    label, or of a label's text), a tuple a MultiIndex column's label. SettingError when it names
    none, or several."""
    subject = f"{choice!r} in {keyword}" if list_keyword else f"{keyword}={choice!r}"
    count = len(frame.columns)
    if isinstance(choice, tuple):
        matches = [k for k, label in enumerate(frame.columns) if label == choice]
    elif isinstance(choice, str):
        matches = [k for k, label in enumerate(frame.columns) if not isinstance(label, tuple) and str(label) == choice]
    else:
        position = _column_choice(choice, keyword)[0]
        if position > count:
            problem = (f"is beyond the frame's columns, which are {count}; give a column's name or a position "
                       f"from 1 to {count}")
            raise SettingError(f"{subject} {problem}.", setting=keyword, given=subject, problem=problem, remedies=())
        return position
    if len(matches) == 1:
        return matches[0] + 1
    if matches:
        problem = (f"names {len(matches)} columns of the frame ({matches[0] + 1} and {matches[1] + 1}"
                   f"{' and more' if len(matches) > 2 else ''}); choose one by its position")
        remedies = [(keyword, (k + 1, ""), f"chooses column {k + 1}") for k in matches[:2]]
        raise SettingError(f"{subject} {problem}: {_remedies_sentence(remedies)}.", setting=keyword, given=subject,
                           problem=problem, remedies=_remedy_list(remedies))
    labels = [_label_text(label) for label in frame.columns]
    alike = [label for label in labels if isinstance(choice, str) and isinstance(label, str)
             and label.lower() == choice.lower()]
    if alike:
        problem = f'names no column of the frame, whose names are case-sensitive ("{alike[0]}" is one)'
    elif type(frame.columns).__name__ == "MultiIndex":
        problem = ("names no column of the frame, whose columns are a MultiIndex: name one by its tuple "
                   f"({_few(labels)})")
    else:
        problem = f"names no column of the frame ({_few(labels, 8)})"
    raise SettingError(f"{subject} {problem}.", setting=keyword, given=subject, problem=problem, remedies=())


def _frame_choices(frame: Any, chosen: _FrameChoices) -> tuple:
    """The choices as the core takes them: every column by its 1-based position, the frame's
    labels being resolved here, where they are known."""
    def one(choice: Any, keyword: str) -> Optional[tuple[int, str]]:
        return None if choice is None else (_find_frame_column(frame, choice, keyword, False), "")

    def several(choices: Any, keyword: str) -> list[tuple[int, str]]:
        return [(_find_frame_column(frame, choice, keyword, True), "")
                for choice in _choices_list(choices, _tuple_labels(frame))]

    return (one(chosen.id, "id"), one(chosen.activity, "activity"), several(chosen.exclude, "exclude"),
            several(chosen.descriptor, "descriptor"))


def _frame_remedies(outcome: dict, labels: Sequence[Any]) -> dict:
    """A refusal's remedies with each column named by the frame's own label; only the choice of
    columns is a way out for a frame, which has no delimiter or header to change."""
    remedies = []
    for keyword, value, effect in outcome["remedies"]:
        if keyword not in _COLUMN_KEYWORDS:
            continue
        if value is not None:
            value = (value[0], labels[value[0] - 1])
        remedies.append((keyword, value, effect))
    return dict(outcome, remedies=remedies)


def _tuple_labels(frame: Any) -> bool:
    return type(frame.columns).__name__ == "MultiIndex"


def _frame_refusal(outcome: dict, chosen: _FrameChoices, frame: Any, labels: Sequence[Any]) -> SettingError:
    return _setting_error(_frame_remedies(outcome, labels), chosen.arguments(), labels, _tuple_labels(frame))


def _names_rows(index: Any) -> bool:
    """The index names the rows (its labels are ids), rather than counting them."""
    return not _plain_range(index)


def _refuse_summary_rows(frame: Any, layout: dict, id_apart: bool) -> None:
    """Rows at the frame's end whose id is Mean, SD, Median, ... sum up the compounds above them
    (pandas reads a spreadsheet's summary under a blank line as rows like any other): refused, as
    the file is, rather than counted as compounds."""
    position = layout["id"]["position"]
    if position:
        ids = [str(value) for value in frame.iloc[:, position - 1]]
    elif id_apart:
        ids = [str(label) for label in frame.index]
    else:
        return
    count = 0
    while count < len(ids) and _core.is_summary_word(ids[len(ids) - 1 - count].strip()):
        count += 1
    if count == 0:
        return
    labels = list(frame.index[len(ids) - count:])
    words = ", ".join(repr(ids[k]) for k in range(len(ids) - count, len(ids)))
    raise ValueError(f"the frame's last {count} row{'' if count == 1 else 's'} ({words}) look like a summary of the "
                     f"compounds, not compounds; drop them first: frame.drop(index={labels!r})")


def _frame_compounds(frame: Any, chosen: _FrameChoices, ids: Any, missing: str) -> _Compounds:
    if not (_is_pandas(frame) and getattr(frame, "ndim", 0) == 2):
        raise TypeError(f"activity={chosen.activity!r} names a column of a pandas DataFrame, but the descriptors "
                        f"are {type(frame).__name__}: pass the activity values themselves")
    if len(frame) < 1:
        raise ValueError("the frame must hold at least one compound (a row)")
    labels = [_label_text(label) for label in frame.columns]
    kinds = [_column_kind(frame.iloc[:, k]) for k in range(len(labels))]
    first = [_first_value(frame.iloc[:, k], kinds[k]) for k in range(len(labels))]
    names = [_evidence_name(label, k) for k, label in enumerate(frame.columns)]
    id_apart = chosen.id is None and _names_rows(frame.index)
    told = _core.tell_columns_apart(names, kinds, first, *_frame_choices(frame, chosen), id_apart)
    if told["kind"] == "setting":
        raise _frame_refusal(told, chosen, frame, labels)
    native = told["layout"]
    layout = json.loads(native.json())
    not_descriptors = {entry["position"] for entry in (layout["id"], layout["activity"], *layout["left_out"])}
    positions = [k for k in range(len(labels)) if k + 1 not in not_descriptors]
    activity_position = layout["activity"]["position"] - 1
    _refuse_numbers_as_text(frame, positions, activity_position, labels)
    _refuse_numbers_among_text(frame, layout["left_out"], labels)

    _refuse_summary_rows(frame, layout, id_apart)

    activity_given = frame.iloc[:, activity_position]
    activity_values = _activity_values(activity_given)
    _refuse_non_finite(_float32_array(activity_values, "activity"), activity_given, "activity")
    block = frame.iloc[:, positions]
    with np.errstate(over="ignore", invalid="ignore"):
        matrix = np.ascontiguousarray(block.to_numpy(dtype=np.float32, na_value=np.nan))
    rows, positions, matrix, dropped_columns = _apply_missing(matrix, block, positions, labels, missing)
    if rows is not None:
        activity_given = activity_given.iloc[rows]
        activity_values = activity_values[rows]
    matrix = _descriptor_matrix(matrix, block if rows is None else block.iloc[rows])
    activities = _activity_vector(activity_values, matrix.shape[0])

    judged = native.judge(positions, activities, matrix)
    if judged["kind"] == "setting":
        raise _frame_refusal(judged, chosen, frame, labels)
    if judged["leaving"]:
        staying = [k for k in range(len(positions)) if k not in set(judged["leaving"])]
        positions = [positions[k] for k in staying]
        matrix = np.ascontiguousarray(matrix[:, staying])
    layout = json.loads(native.json())
    frame_layout = _frame_layout(frame, layout, labels, id_apart, positions, dropped_columns,
                                 () if rows is None else tuple(frame.index[~np.isin(np.arange(len(frame)), rows)]))
    if not positions:
        raise _no_descriptors(frame_layout, labels)

    index = frame.index if rows is None else frame.index[rows]
    if ids is not None:
        ids = _matched(ids, frame.index, "ids")
        if rows is not None:
            ids = np.asarray(ids)[rows]
    elif layout["id"]["position"]:
        id_values = frame.iloc[:, layout["id"]["position"] - 1]
        ids = _column_ids(id_values if rows is None else id_values.iloc[rows])
    elif id_apart:
        ids = _index_ids(index)
    return _Compounds(matrix, activities, activity_given, ids, [str(labels[k]) for k in positions], positions, index,
                      frame_layout.activity.name, frame_layout)


def _column_ids(values: Any) -> Any:
    """An id column's values: numbers stay numbers (compound numbers), anything else is text."""
    if values.dtype.kind in "iuf" and not values.hasnans:
        return values.to_numpy()
    return np.array([str(value) for value in values], dtype=object)


def _activity_values(column: Any) -> np.ndarray:
    """The activity column's values as numbers, a missing value (pandas' NA too) as NaN."""
    if column.dtype.kind in "iuf" and not isinstance(column.dtype, np.dtype):
        return column.to_numpy(dtype=np.float64, na_value=np.nan)  # nullable Int64, Float64
    return column.to_numpy()


def _frame_layout(frame: Any, layout: dict, labels: Sequence[Any], id_apart: bool, positions: Sequence[int],
                  dropped_columns: tuple, dropped_rows: tuple) -> FrameLayout:
    """The core's layout of the frame in the frame's own names."""
    names = [str(label) for label in labels]
    id_column = _column_of(layout["id"], names)
    if id_apart and id_column.position == 0:
        id_column = Column(0, "" if frame.index.name is None else str(frame.index.name), "index")
    return FrameLayout(id=id_column, activity=_column_of(layout["activity"], names),
                       left_out=tuple(_column_of(entry, names) for entry in layout["left_out"]),
                       descriptors=tuple(names[k] for k in positions),
                       confirmed=tuple(_column_of(entry, names) for entry in layout["confirmed"]),
                       dropped_columns=dropped_columns, dropped_rows=dropped_rows)


def _no_descriptors(layout: FrameLayout, labels: Sequence[Any]) -> SettingError:
    """No column is left as a descriptor: why each was left out, and descriptor= for the columns
    that only their name or values left out."""
    problem = "no column of the frame is left as a descriptor"
    if layout.dropped_columns:
        problem += f"; {len(layout.dropped_columns)} dropped for missing values ({_few(layout.dropped_columns)})"
    if layout.left_out:
        problem += f"; left out: {_columns_words(layout.left_out)}"
    # Only what a column's name, values or type said can be overruled; text is no number at all.
    remedies = [("descriptor", (column.position, labels[column.position - 1]), "keeps it as a descriptor")
                for column in layout.left_out if column.reason not in ("given", "text", "row index")][:3]
    sentence = _remedies_sentence(remedies, labels)
    message = f"{problem}. The index needs at least one descriptor" + (f": {sentence}." if sentence else ".")
    return SettingError(message, setting="descriptor", given="descriptor", problem=problem,
                        remedies=_remedy_list(remedies, labels))


class _NumbersAsText(SettingError, TypeError):
    """A frame's column holds its numbers as text: a TypeError, the values' type being wrong, and
    a SettingError whose remedy, where there is one, leaves the column out."""


def _numbers_as_text(message: str, labels: Sequence[Any]) -> _NumbersAsText:
    """The refusal, with exclude= for `labels` when leaving them out is a way (else none)."""
    remedies: tuple[str, ...] = ()
    if labels:
        remedies = (f"exclude=[{labels[0]!r}]" if len(labels) == 1 else f"exclude={list(labels)!r}",)
        message += f"; or {remedies[0]} leaves {'it' if len(labels) == 1 else 'them'} out"
    return _NumbersAsText(message + ".", setting="exclude", given="exclude", problem=message, remedies=remedies)


def _refuse_numbers_among_text(frame: Any, left_out: Sequence[dict], labels: Sequence[Any]) -> None:
    """A column left out as text that holds numbers too is refused, as a file's column is whose
    first record is text and a later one a number: a descriptor with a few words in it ('n/d')
    would otherwise leave without a word."""
    for entry in left_out:
        if entry["reason"] != "text":
            continue
        k = entry["position"] - 1
        column = frame.iloc[:, k]
        numbers = [(row, value) for row, value in enumerate(column)
                   if not _is_missing(value) and (_is_number(value) or (isinstance(value, str) and
                                                                      _parses_as_number(value)))]
        if not numbers:
            continue
        label = labels[k]
        row, value = numbers[0]
        raise _numbers_as_text(
            f"column {label!r} (column {k + 1}) holds text, such as {column.iloc[0]!r} in row "
            f"{_row_words(frame.index, 0)}, and numbers, such as {value!r} in row {_row_words(frame.index, row)}: "
            f"if it is a descriptor, frame[{label!r}] = pandas.to_numeric(frame[{label!r}], errors='coerce') makes "
            f"its text missing values", [label])


def _refuse_numbers_as_text(frame: Any, positions: Sequence[int], activity: int, labels: Sequence[Any]) -> None:
    """The columns to be used as numbers that hold them as text (dtype object, as
    pd.read_csv(dtype=str) gives) are refused: converting them here would hide how they were
    read. Leaving them out is offered where the activity is not among them and a descriptor is
    left without them."""
    held = [k for k in [activity, *positions] if frame.dtypes.iloc[k].kind not in "biuf"]
    if not held:
        return
    words = [value for k in held for value in frame.iloc[:, k]
             if not _is_missing(value) and not _parses_as_number(value)]
    coerce = ", errors='coerce'" if words else ""
    leaving = [labels[k] for k in held] if activity not in held and len(held) < len(positions) else []
    if len(held) == 1:
        label, column = labels[held[0]], frame.iloc[:, held[0]]
        which = "the activity" if held[0] == activity else "a descriptor"
        text = (f"column {label!r} (column {held[0] + 1}), {which}, "
                f"holds numbers as text (dtype {column.dtype}, such as {column.iloc[0]!r} in row "
                f"{_row_words(frame.index, 0)})")
        fix = f"frame[{label!r}] = pandas.to_numeric(frame[{label!r}]{coerce})"
    else:
        shown = _few([labels[k] for k in held], 5)
        text = f"{len(held)} columns to be used as numbers hold them as text (dtype object): {shown}"
        if activity in held:
            text += ", the activity among them"
        if all(k in held for k in positions):
            text += ", so no descriptor is left"
        chosen = [labels[k] for k in held]
        fix = (f"frame[{chosen!r}] = frame[{chosen!r}].apply(pandas.to_numeric{coerce})"
               if len(held) <= 5 else "pandas.to_numeric on each of them (pandas.read_csv without dtype=str reads them "
                                      "as numbers)")
    if words:
        text += f", and values that are no number ({_few(words)}), which errors='coerce' makes missing"
    raise _numbers_as_text(f"{text}: convert {'it' if len(held) == 1 else 'them'} first, {fix}", leaving)


def _apply_missing(matrix: np.ndarray, block: Any, positions: list[int], labels: Sequence[Any],
                   missing: str) -> tuple[Optional[np.ndarray], list[int], np.ndarray, tuple[str, ...]]:
    """The missing descriptor values (NaN, pandas' NA, infinities, as a file's empty, NA and inf
    cells) by the policy: refused naming the first one's row and column, or their columns or rows
    dropped. Returns the rows kept (None: all), the descriptor columns kept, the matrix and the
    names of the columns dropped."""
    if _core.first_non_finite(matrix) < 0:
        return None, positions, matrix, ()
    unusable = ~np.isfinite(matrix)
    with np.errstate(over="ignore", invalid="ignore"):
        wide = block.to_numpy(dtype=np.float64, na_value=np.nan)
    beyond = unusable & np.isfinite(wide)
    if missing == "error" or beyond.any():
        # Beyond single precision is no missing value: the policy leaves it refused.
        if beyond.any():
            _refuse_non_finite(matrix, block, "descriptors")
        advice = (": a missing value; missing='drop-columns' leaves out each descriptor column with one, "
                  "missing='drop-rows' each compound with one")
        try:
            _refuse_non_finite(matrix, block, "descriptors", advice)
        except ValueError as refused:
            # A refusal with its remedies as data, as a file's missing values are, so that a caller
            # (or a walk over the remedies) can follow them.
            raise SettingError(str(refused), setting="missing", given="missing='error'",
                               problem=str(refused).split(": ", 1)[-1],
                               remedies=("missing='drop-columns'", "missing='drop-rows'")) from None
    if missing == "drop-columns":
        keep = ~unusable.any(axis=0)
        dropped = tuple(str(labels[positions[k]]) for k in np.flatnonzero(~keep))
        return None, [p for p, kept in zip(positions, keep) if kept], np.ascontiguousarray(matrix[:, keep]), dropped
    rows = np.flatnonzero(~unusable.any(axis=1))
    if len(rows) == 0:
        raise ValueError("every row holds a missing descriptor value, so dropping those rows leaves no compound: "
                         "missing='drop-columns' drops the columns with missing values instead")
    return rows, positions, np.ascontiguousarray(matrix[rows]), ()


def _findings_words(compounds: _Compounds) -> Any:
    """How a finding's remedies are worded: exclude=[...] where the frame's columns were chosen
    by name or position, descriptors.drop(columns=[...]) where the frame was all descriptors."""
    if compounds.layout is not None or not compounds.descriptor_names:
        return _finding_text
    return _array_finding_text


def _array_finding_text(finding: tuple) -> str:
    text, remedies = finding
    spelled = [f"descriptors.drop(columns=[{remedy[1][1]!r}]) {remedy[2]}" for remedy in remedies
               if remedy[0] == "exclude" and remedy[1] is not None]
    return f"{text}; {'; '.join(spelled)}" if spelled else text


def _own_thresholds(chosen: np.ndarray, activities: np.ndarray, given: Any) -> np.ndarray:
    """Each threshold of a full sweep (a single-precision activity) as the caller's own activity
    value whose single precision it is: the values of a float64 frame stay float64, so that they
    match the frame's rows. Where several given values share one single-precision value (they
    differ beyond its 7 digits), the smallest stands for them, and a warning says so."""
    values = np.asarray(given)
    if values.dtype.kind not in "iuf" or values.dtype == np.float32:
        return chosen
    values = values.astype(np.result_type(values.dtype, np.float32))
    order = np.lexsort((values, activities))
    held, own = activities[order], values[order]
    first = np.searchsorted(held, chosen, side="left")
    last = np.searchsorted(held, chosen, side="right") - 1
    shared = np.flatnonzero(own[first] != own[last])
    if len(shared):
        pairs = ", ".join(f"{own[first[k]]!r} and {own[last[k]]!r}" for k in shared[:3])
        _warn([f"{len(shared)} thresholds stand for activities that are one value in single precision ({pairs}"
               f"{' ...' if len(shared) > 3 else ''}): each row's threshold is the smallest of them, and every one "
               f"of them gives that row's classes"])
    return own[first]


# ---- The functions ----

def compute(descriptors: Any, activity: Any, threshold: float, *, ids: Optional[Sequence[Any]] = None,
            id: Optional[Union[str, int]] = None, exclude: Union[str, int, Sequence[Union[str, int]]] = (),
            descriptor: Union[str, int, Sequence[Union[str, int]]] = (), missing: str = "error",
            threads: Optional[int] = None, progress: bool = False) -> Result:
    """The ZELventicity Index of n compounds at one activity threshold, exactly as the zeli
    program computes it.

    Two forms. Values apart: compute(descriptors, activity, threshold)
    descriptors  2-D array-like of shape (n, d): a numpy array, a pandas DataFrame, nested lists.
                 A float32 C-contiguous numpy array is used as it is, without a copy; any other
                 is converted to float32, each value rounded to the nearest, as the program
                 reads a file's numbers.
    activity     1-D array-like of n activities (pIC50, pKi, ...), converted likewise.
    A frame and its columns: compute(frame, activity='pIC50', threshold=7)
    activity     the activity's column: a str is its name (always, even '1'), an int its 1-based
                 position among the frame's columns; None: the one column named as an activity.
    id, exclude, descriptor   as read_csv has them: the ids' column, columns that are no
                 descriptors, and columns to keep as descriptors whatever else suggests. A
                 MultiIndex column is named by its tuple. Unless id= names a column, the frame's
                 index gives the ids when it names the rows (is not 0 ... n-1); dates and a
                 MultiIndex's tuples as text.
    missing      NaN, pandas' NA and infinities among the descriptors: 'error' (default, naming
                 the row's label and the column), 'drop-columns' or 'drop-rows'.

    {columns}

    threshold    class H holds the compounds with activity >= threshold (in single precision),
                 class L the others.
    ids          n ids for the report and the frame: strings (kept as text), or numbers (held
                 as the program holds compound numbers, in single precision). None: the frame's
                 index when it names the rows (is not a plain 0 ... n-1 RangeIndex), else 1 ... n.
    threads      threads for the distances; None: every processor (or OMP_NUM_THREADS).
    progress     True draws a progress bar on standard error while the distances are computed.

    A Series (activity, ids) given with a DataFrame or Series of descriptors is matched to it by
    label, not by position; labels that don't match are refused (ValueError naming some).

    Returns a Result. Raises ValueError for NaN or infinite values (naming the 0-based row, its
    label, and the column), wrong shapes, no compounds or a threshold that is not finite;
    TypeError for values that are not numbers (naming a frame's column), and for a frame's
    columns that hold numbers as text (dtype object: pandas.to_numeric converts them);
    zeli.SettingError for columns that name none of the frame's, a column whose role the
    evidence leaves open, or no descriptor left (naming why each column was left out). The
    activities and ids, which zeli sorts and indexes by, are copied before the GIL is released;
    the descriptors are read in place. Another thread (or process) changing these arrays
    meanwhile can change the result, never crash zeli.
    The GIL is released while the index is computed;
    Ctrl-C stops the computation within a fraction of a second (KeyboardInterrupt). Warnings
    (zeli.ZeliWarning) tell of an empty class, a class of one compound, activities that look
    like ids, ids that repeat, a descriptor equal to the activity, descriptors that never vary,
    every compound at one mean distance, and numeric ids that single precision can't tell apart.
    """
    compounds = _compounds(descriptors, activity, ids, id, exclude, descriptor, missing)
    n = compounds.matrix.shape[0]
    cut = _threshold_value(threshold)
    id_array = _id_array(compounds.ids, n)
    thread_count = _thread_count(threads)
    text_ids = _text_ids(id_array)
    native = _run_with_progress(progress, lambda bar: _core.compute(
        compounds.matrix, compounds.activities, cut, text_ids, compounds.descriptor_names,
        compounds.descriptor_columns, thread_count, bar))
    words = _findings_words(compounds)
    messages = [words(finding) for finding in native.findings]
    if id_array.dtype == np.float32:
        shared = _core.count_shared_report_ids(id_array)
        if shared > 0:
            messages.append(f"{shared} compounds have a compound number that another compound also has in the "
                            "report: numbers are held in single precision, about 7 digits (pass the ids as strings "
                            "to keep them as they are)")
    _warn(messages)
    return Result(native, id_array, cut, _source_data_set(compounds.matrix, compounds.activities),
                  labels=compounds.labels, activity_name=compounds.activity_name, layout=compounds.layout)


def sweep(descriptors: Any, activity: Any = None, thresholds: Optional[Sequence[float]] = None, *,
          id: Optional[Union[str, int]] = None, exclude: Union[str, int, Sequence[Union[str, int]]] = (),
          descriptor: Union[str, int, Sequence[Union[str, int]]] = (), missing: str = "error",
          threads: Optional[int] = None, progress: bool = False) -> Sweep:
    """The index at many thresholds: the distances and the pairing are computed once (they do
    not depend on the threshold), so a sweep costs about what one threshold costs.

    descriptors, activity, id, exclude, descriptor, missing, threads and progress as for
    compute(): values apart, or a frame and its columns (sweep(frame, activity='pIC50')).
    thresholds: the thresholds in the order wanted; None means every distinct activity,
    ascending, each given back as the input holds it. Each row is exactly what compute() gives at
    that threshold. Returns a Sweep. As for compute(), the activities are copied before the GIL
    is released: arrays changed meanwhile can change the result, never crash zeli.

    {columns}
    """
    compounds = _compounds(descriptors, activity, None, id, exclude, descriptor, missing)
    chosen = None
    if thresholds is not None:
        if isinstance(thresholds, (numbers.Real, np.number)):
            raise TypeError("thresholds must be a sequence of numbers (or None for every distinct activity)")
        given = list(thresholds)
        chosen = np.array([_threshold_value(value, "thresholds' values") for value in given], dtype=np.float32)
    thread_count = _thread_count(threads)
    arrays = _run_with_progress(progress, lambda bar: _core.sweep(
        compounds.matrix, compounds.activities, chosen, [], compounds.descriptor_names,
        compounds.descriptor_columns, thread_count, bar))
    words = _findings_words(compounds)
    _warn([words(finding) for finding in arrays["findings"]])
    if thresholds is None:
        threshold = _own_thresholds(arrays["threshold"], compounds.activities, compounds.activity_given)
    else:
        threshold = np.array([float(value) for value in given], dtype=np.float64)
    return Sweep(arrays, threshold, activity_name=compounds.activity_name, layout=compounds.layout)


def _column_choice(column: Union[str, int], what: str) -> tuple[int, str]:
    """(1-based position, '') for an int, (0, name) for a str: the core's choice by position or
    by name. A str is always a name, even '1': a number in quotes names the column so headed."""
    if isinstance(column, str):
        return (0, column)
    if isinstance(column, bool) or not isinstance(column, (int, np.integer)):
        raise TypeError(f"{what} must be a header name (str) or a 1-based column position (int), not {column!r}")
    if column < 1:
        raise ValueError(f"{what} takes 1-based column positions, as the file's fields are counted, not {column}")
    return (int(column), "")


# The delimiters a keyword may name; 'tab' as the command line and the page write it.
_TAB_NAMES = ("tab", "\\t")


def _delimiter_text(delimiter: Optional[str]) -> Optional[str]:
    if delimiter is None:
        return None
    if delimiter in _TAB_NAMES:
        return "\t"
    if not isinstance(delimiter, str) or len(delimiter) != 1 or ord(delimiter) > 127 or delimiter in "\"\r\n":
        raise ValueError(f"delimiter takes ',', ';', '\\t' or another single ASCII character other than a quote "
                         f"or a line break (or None to tell it from the file), not {delimiter!r}")
    return delimiter


def _read_error(fields: dict, errors: Sequence[DataSetError] = ()) -> DataSetError:
    return DataSetError(fields["message"], file=fields["file"], line=fields["line"], field=fields["field"],
                        column=fields["column"], found=fields["found"], expected=fields["expected"],
                        hint=fields["hint"], remedies=_remedy_list(fields["remedies"]), errors=errors)


def _choices_list(choices: Any, tuple_labels: bool = False) -> list:
    """exclude= or descriptor= as a list: one column (a name or a position), or several. A tuple
    is one column's label where columns are labelled by tuples (`tuple_labels`: a frame whose
    columns are a MultiIndex), else several columns."""
    one = isinstance(choices, (str, int, np.integer)) or (
        tuple_labels and isinstance(choices, tuple) and len(choices) > 0 and not isinstance(choices[0], tuple))
    return [choices] if one else list(choices)


def _setting_error(outcome: dict, arguments: dict, header_names: Sequence[Any] = (),
                   tuple_labels: bool = False) -> SettingError:
    """The core's refusal worded as the keyword arguments the caller passed: the refused choice
    is found by its place among them (given_index), never read back from the core's text."""
    keyword = outcome["setting"]
    place = outcome["given_index"]
    if place is None:
        subject = ({"decimal_comma": f"decimal_comma={arguments.get('decimal_comma')!r}",
                    "units_row": "units_row=True"}.get(keyword, keyword))
    elif keyword in _LIST_KEYWORDS:
        subject = f"{_choices_list(arguments.get(keyword, ()), tuple_labels)[place]!r} in {keyword}"
    else:
        subject = f"{keyword}={arguments.get(keyword)!r}"
    remedies = outcome["remedies"]
    message = f"{subject} {outcome['problem']}"
    sentence = _remedies_sentence(remedies, header_names)
    message += f": {sentence}." if sentence else "."
    return SettingError(message, setting=keyword, given=subject, problem=outcome["problem"],
                        remedies=_remedy_list(remedies, header_names))


def _open_error(name: str, outcome: dict) -> OSError:
    likely = outcome["likely_name"]
    if not os.path.lexists(name):
        detail = f"No such file or directory (did you mean {likely!r}?)" if likely else "No such file or directory"
        return FileNotFoundError(errno.ENOENT, detail, name)
    return OSError(f"zeli: can't open {name!r}: {outcome['reason']}")


def _path_bytes(path: PathLike) -> bytes:
    """The path's bytes as the system takes them. A NUL would cut the name short (the system reads
    up to it), so that another file than the one named were read or written: refused."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError(f"zeli: the path {os.fsdecode(path)!r} holds a NUL character, which no file name can hold")
    return encoded


def read_csv(path: PathLike, *, id: Optional[Union[str, int]] = None, activity: Optional[Union[str, int]] = None,
             exclude: Union[str, int, Sequence[Union[str, int]]] = (),
             descriptor: Union[str, int, Sequence[Union[str, int]]] = (), delimiter: Optional[str] = None,
             decimal_comma: Optional[bool] = None, missing: str = "error", header: bool = True,
             units_row: bool = False, na: Union[str, Sequence[str]] = ()) -> DataSet:
    """Reads a data set file: a header line, then a record per compound; fields may stand in
    double quotes (RFC 4180). What is not given is told from the file, and the DataSet's `layout`
    (and its repr) says which columns were used and why.

    id, activity  the id and activity columns. An int is a 1-based position, as the file's fields
                  are counted; a str is a header name, always, even when it is a number ('1' is
                  the column headed "1", as fingerprint bits often are). None: told from the
                  file, as below.
    exclude       a column (or several), by position or name, that is not a descriptor.
    descriptor    a column (or several), by position or name, to keep as a descriptor whatever
                  its name or values suggest.
    delimiter     ',', ';', '\\t' (or 'tab') or another single character; None: whichever of ',',
                  ';' and tab line 1 holds most of.
    decimal_comma numbers are written 6,5; None: told from a file delimited by ';' or tab.
    missing       missing values (empty, NA, N/A, nan, inf, Infinity, null, None, ?, #N/A, #DIV/0!,
                  #VALUE!, #NUM!, in any case, and the texts in `na`): 'error' (default),
                  'drop-columns' (descriptor columns with one) or 'drop-rows' (compounds with one,
                  in a descriptor or the activity).
    header        False: line 1 is a record too, and columns are chosen by position only.
    units_row     True: the line under the header is its second row (units, descriptions) and is
                  skipped; refused when it holds a number, as a record does.
    na            a text (or several) that marks a missing value too, matched exactly, such as a
                  descriptor program's 'Error'.

    Lines that start with '#' above the header are skipped (a ZeliWarning says so), and line
    numbers stay the file's own.

    {columns}

    Returns a DataSet. Raises zeli.DataSetError (a ValueError) for a file that can't be read,
    naming the line, field and column, what was found and what was expected; zeli.SettingError (a
    ValueError) for a column that names no column of the file or a choice the file leaves open,
    with the keyword arguments that settle it; FileNotFoundError or OSError when the file can't be
    opened. What the file may hide (an id repeated, a descriptor equal to the activity, ...) comes
    as zeli.ZeliWarning.
    """
    name = os.fsdecode(path)
    if missing not in ("error", "drop-columns", "drop-rows"):
        raise ValueError(f"missing takes 'error', 'drop-columns' or 'drop-rows', not {missing!r}")
    if decimal_comma is not None and not isinstance(decimal_comma, bool):
        raise TypeError(f"decimal_comma takes True, False or None (told from the file), not {decimal_comma!r}")
    if not isinstance(header, bool):
        raise TypeError(f"header takes True or False, not {header!r}")
    if not isinstance(units_row, bool):
        raise TypeError(f"units_row takes True or False, not {units_row!r}")
    marks = [na] if isinstance(na, str) else list(na)
    for mark in marks:
        if not isinstance(mark, str):
            raise TypeError(f"na takes a text or a list of texts, not {mark!r}")
        if not mark.strip():
            raise ValueError("na holds an empty text; give the text that marks a missing value")
        if mark != mark.strip(" \t"):
            raise ValueError(f"na {mark!r} has blanks around it, which fields are read without; give it without them")
    outcome = _core.read_csv(
        _path_bytes(path),
        None if id is None else _column_choice(id, "id"),
        None if activity is None else _column_choice(activity, "activity"),
        [_column_choice(column, "exclude") for column in _choices_list(exclude)],
        [_column_choice(column, "descriptor") for column in _choices_list(descriptor)],
        _delimiter_text(delimiter), decimal_comma, missing, header, units_row, [mark.encode() for mark in marks],
        _spell_among)
    _warn_findings(outcome["findings"])
    kind = outcome["kind"]
    if kind == "open":
        raise _open_error(name, outcome)
    if kind == "setting":
        raise _setting_error(outcome, {"id": id, "activity": activity, "exclude": exclude, "descriptor": descriptor,
                                       "delimiter": delimiter, "decimal_comma": decimal_comma, "header": header,
                                       "units_row": units_row, "na": na})
    if kind == "errors":
        each = [_read_error(error) for error in outcome["errors"]]
        first = dict(outcome["errors"][0], message=outcome["message"])
        raise _read_error(first, each)
    data_set = DataSet(name, outcome["data_set"])
    _warn_findings(data_set._findings, data_set._column_names)
    return data_set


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
