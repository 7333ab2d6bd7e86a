"""A data frame's columns told apart by the rules a file's are, and its values checked as a
file's would be."""

from __future__ import annotations

import json
from typing import Any, NamedTuple, Optional, Sequence

import numpy as np

from . import _core
from ._arguments import (
    _Compounds, _activity_vector, _column_choice, _descriptor_matrix, _float32_array, _is_number, _refuse_non_finite,
    _utf8_text
)
from ._errors import SettingError, _COLUMN_KEYWORDS, _choices_list, _remedies_sentence, _remedy_list, _setting_error
from ._layout import Column, FrameLayout, _column_of, _columns_words
from ._matching import _few, _index_ids, _is_pandas, _matched, _plain_range, _row_words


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
    names = [_utf8_text(_evidence_name(label, k), "the column label") for k, label in enumerate(frame.columns)]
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
