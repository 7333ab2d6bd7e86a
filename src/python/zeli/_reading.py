"""read_csv: a data set file read by the core, as a DataSet."""

from __future__ import annotations

import json
import os
from typing import Any, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _core
from ._arguments import _column_choice, _path_bytes, _utf8_text
from ._errors import (
    _choices_list, _finding_text, _open_error, _read_error, _setting_error, _spell_among, _warn_findings
)
from ._layout import Layout
from ._results import PathLike


class DroppedRow(NamedTuple):
    """A record that missing='drop-rows' left out: its line in the file and its id."""

    line: int
    id: str


class Dropped(NamedTuple):
    """What missing='drop-columns' or 'drop-rows' left out."""

    columns: tuple[str, ...]
    rows: tuple[DroppedRow, ...]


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
        _path_bytes(path, "path"),
        None if id is None else _column_choice(id, "id"),
        None if activity is None else _column_choice(activity, "activity"),
        [_column_choice(column, "exclude") for column in _choices_list(exclude)],
        [_column_choice(column, "descriptor") for column in _choices_list(descriptor)],
        _delimiter_text(delimiter), decimal_comma, missing, header, units_row,
        [_utf8_text(mark, "na").encode() for mark in marks],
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
