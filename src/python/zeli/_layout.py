"""Which columns a run used and why: Column, Layout (a file's) and FrameLayout (a data frame's)."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Any, NamedTuple, Optional, Sequence

from ._matching import _few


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
