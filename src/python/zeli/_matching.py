"""pandas: labels, not positions. A Series or frame given beside the descriptors is matched to
them by its index, and a row is named by its label."""

from __future__ import annotations

from typing import Any, Optional

import numpy as np


def _row_words(index: Any, row: int) -> str:
    """'3' for a plain 0 ... n-1 index; "3 (label 'CHEMBL25')" for labels."""
    if index is None or _plain_range(index):
        return str(row)
    return f"{row} (label {index[row]!r})"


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


def _unmatchable(value: Any, what: str) -> None:
    """Refuses a Series whose labels name its rows when the descriptors have none to match them
    with: taking it by position would pair each compound with whatever row stands there."""
    index = _index_of(value)
    if index is not None and not _plain_range(index):
        raise ValueError(f"{what} is a Series whose index labels its rows ({_few(index)}), but the descriptors "
                         f"have no labels to match them with: pass the descriptors as a DataFrame with the same "
                         f"index, or {what} as .to_numpy() to take it in the descriptors' order")


def _index_ids(index: Any) -> Any:
    """The ids an index gives: its labels, as text where they are neither text nor numbers (dates,
    periods, a MultiIndex's tuples, whose levels are joined by '/')."""
    if type(index).__name__ == "MultiIndex":
        return np.array(["/".join(str(level) for level in label) for label in index], dtype=object)
    if index.dtype.kind in "iuf" or (index.dtype.kind == "O" and all(isinstance(label, str) for label in index)):
        return index
    return np.array(index.astype(str), dtype=object)
