"""The arguments of a run, checked and converted as the core takes them: float32 arrays,
thresholds, ids, threads and the progress bar."""

from __future__ import annotations

import numbers
import os
import sys
import time
from typing import Any, NamedTuple, Optional, Union

import numpy as np

from . import _core
from ._layout import FrameLayout
from ._matching import _index_of, _is_pandas, _row_words


# Class counts stay exact in single precision up to 2^24 compounds.
MAX_COMPOUNDS: int = _core.MAX_COMPOUNDS
_MAX_DESCRIPTORS: int = _core.MAX_DESCRIPTORS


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


# How the descriptors can be put on one scale before the placement (the core's names).
SCALINGS = ("none", "standard", "range")

# The most permutations a test takes and the seed of every test unless another is given: the
# core's, as every front takes them.
MAX_PERMUTATIONS: int = _core.MAX_PERMUTATIONS
DEFAULT_SEED: int = _core.DEFAULT_SEED


def _scale_name(scale: Any) -> str:
    if not isinstance(scale, str) or scale not in SCALINGS:
        raise ValueError(f"scale takes {', '.join(repr(name) for name in SCALINGS)}, not {scale!r}")
    return scale


def _whole_number(value: Any, what: str) -> int:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{what} must be a whole number (int), not {type(value).__name__} {value!r}")
    return int(value)


def _permutation_count(permutations: Any) -> int:
    count = _whole_number(permutations, "permutations")
    if not 0 <= count <= MAX_PERMUTATIONS:
        raise ValueError(f"permutations takes 0 (no permutation test) to {MAX_PERMUTATIONS:,}, not {count:,}")
    return count


def _seed_value(seed: Any) -> int:
    value = _whole_number(seed, "seed")
    if not 0 <= value < 2**64:
        raise ValueError(f"seed takes a whole number from 0 to 2**64 - 1, not {value}")
    return value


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


def _text_ids(id_array: np.ndarray) -> list[str]:
    """String ids for the core, which finds those that repeat; numbers stay with the package."""
    return [] if id_array.dtype == np.float32 else [_utf8_text(str(id), "the id") for id in id_array]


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


def _utf8_text(text: str, what: str) -> str:
    """`text` as the core takes it, UTF-8; a lone surrogate ('\\udcff', '\\ud800') is no character
    that UTF-8 can write, and is named here rather than in pybind11's list of signatures."""
    try:
        text.encode("utf-8")
    except UnicodeEncodeError as error:
        raise ValueError(f"{what} {text!r} holds {text[error.start]!r}, a lone surrogate, which is no "
                         f"character UTF-8 can write; give it as text") from None
    return text


def _path_bytes(path: Any, what: str = "path") -> bytes:
    """A path as the file system's bytes: a surrogate os.fsdecode made of a byte that is not
    UTF-8 is that byte again; any other lone surrogate is refused, naming the argument. A NUL
    would cut the name short (the system reads up to it), so that another file than the one named
    were read or written: refused too."""
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise TypeError(f"{what} must be a path (str, bytes or os.PathLike), not {type(path).__name__}")
    try:
        encoded = os.fsencode(path)
    except UnicodeEncodeError as error:
        text = os.fspath(path)
        raise ValueError(f"{what} {text!r} holds {text[error.start]!r}, a lone surrogate, which names no "
                         f"file; give the path as text or as bytes") from None
    if b"\0" in encoded:
        raise ValueError(f"zeli: the path {os.fsdecode(path)!r} holds a NUL character, which no file name can hold")
    return encoded


def _column_choice(column: Union[str, int], what: str) -> tuple[int, str]:
    """(1-based position, '') for an int, (0, name) for a str: the core's choice by position or
    by name. A str is always a name, even '1': a number in quotes names the column so headed."""
    if isinstance(column, str):
        return (0, _utf8_text(column, what))
    if isinstance(column, bool) or not isinstance(column, (int, np.integer)):
        raise TypeError(f"{what} must be a header name (str) or a 1-based column position (int), not {column!r}")
    if column < 1:
        raise ValueError(f"{what} takes 1-based column positions, as the file's fields are counted, not {column}")
    return (int(column), "")
