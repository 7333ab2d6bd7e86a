"""compute and sweep: the compounds in either form (values apart, or a frame and its columns)
run through the core, with what it found as warnings."""

from __future__ import annotations

import numbers
from typing import Any, Optional, Sequence, Union

import numpy as np

from . import _core
from ._arguments import (
    DEFAULT_SEED, _Compounds, _activity_vector, _descriptor_matrix, _id_array, _permutation_count,
    _run_with_progress, _scale_name, _seed_value, _text_ids, _thread_count, _threshold_value, _utf8_text
)
from ._errors import _choices_list, _finding_text, _spell, _warn
from ._frames import _FrameChoices, _frame_compounds
from ._matching import _index_ids, _index_of, _matched, _name_of, _plain_range, _unmatchable
from ._results import Result, Sweep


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
        names = [_utf8_text(str(name), "the column label") for name in descriptors.columns]
    return _Compounds(matrix, activities, activity, ids, names, list(range(len(names))), index,
                      _name_of(activity), None)


def _findings_words(compounds: _Compounds) -> Any:
    """How a finding's remedies are worded: exclude=[...] where the frame's columns were chosen
    by name or position, descriptors.drop(columns=[...]) where the frame was all descriptors."""
    if compounds.layout is not None or not compounds.descriptor_names:
        return _finding_text
    return _array_finding_text


def _array_finding_text(finding: tuple) -> str:
    text, remedies = finding
    # Column keywords choose among a frame's columns, which this form has not: drop() does it.
    spelled = [f"descriptors.drop(columns=[{remedy[1][1]!r}]) {remedy[2]}" if remedy[0] == "exclude"
               else f"{_spell(remedy)} {remedy[2]}" for remedy in remedies
               if (remedy[0] == "exclude" and remedy[1] is not None) or remedy[0] == "scale"]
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


def compute(descriptors: Any, activity: Any, threshold: float, *, ids: Optional[Sequence[Any]] = None,
            id: Optional[Union[str, int]] = None, exclude: Union[str, int, Sequence[Union[str, int]]] = (),
            descriptor: Union[str, int, Sequence[Union[str, int]]] = (), missing: str = "error",
            scale: str = "none", permutations: int = 0, seed: int = DEFAULT_SEED,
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
    scale        'none' (default): the descriptors as given; 'standard': each descriptor
                 minus its mean, divided by its population standard deviation; 'range': minus
                 its smallest value, divided by its range. Each scaled value is computed in
                 double precision and rounded once to single precision; a constant descriptor
                 has no scale and is left out (a warning names it).
    permutations the permutation test of both indices: that many random relabellings with the
                 threshold's class sizes (0, the default: none; at most 1,000,000). The same
                 permutations and seed give the same p_value and null points, bit for bit, on
                 every front and platform. It runs on one thread, after the distances.
    seed         the permutation test's seed, a whole number from 0 to 2**64 - 1.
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
    scaling = _scale_name(scale)
    permutation_count = _permutation_count(permutations)
    seed_value = _seed_value(seed)
    compounds = _compounds(descriptors, activity, ids, id, exclude, descriptor, missing)
    n = compounds.matrix.shape[0]
    cut = _threshold_value(threshold)
    id_array = _id_array(compounds.ids, n)
    thread_count = _thread_count(threads)
    text_ids = _text_ids(id_array)
    native = _run_with_progress(progress, lambda bar: _core.compute(
        compounds.matrix, compounds.activities, cut, text_ids, compounds.descriptor_names,
        compounds.descriptor_columns, thread_count, scaling, permutation_count, seed_value, bar))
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
                  labels=compounds.labels, activity_name=compounds.activity_name, layout=compounds.layout,
                  permutations=permutation_count or None, seed=seed_value)


def sweep(descriptors: Any, activity: Any = None, thresholds: Optional[Sequence[float]] = None, *,
          id: Optional[Union[str, int]] = None, exclude: Union[str, int, Sequence[Union[str, int]]] = (),
          descriptor: Union[str, int, Sequence[Union[str, int]]] = (), missing: str = "error",
          scale: str = "none", threads: Optional[int] = None, progress: bool = False) -> Sweep:
    """The index at many thresholds: the distances and the pairing are computed once (they do
    not depend on the threshold), so a sweep costs about what one threshold costs.

    descriptors, activity, id, exclude, descriptor, missing, scale, threads and progress as
    for compute(): values apart, or a frame and its columns (sweep(frame, activity='pIC50')).
    Each row has both indices' exact chance level; the permutation test is compute()'s.
    thresholds: the thresholds in the order wanted; None means every distinct activity,
    ascending, each given back as the input holds it. Each row is exactly what compute() gives at
    that threshold. Returns a Sweep. As for compute(), the activities are copied before the GIL
    is released: arrays changed meanwhile can change the result, never crash zeli.

    {columns}
    """
    scaling = _scale_name(scale)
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
        compounds.descriptor_columns, thread_count, scaling, bar))
    words = _findings_words(compounds)
    _warn([words(finding) for finding in arrays["findings"]])
    if thresholds is None:
        threshold = _own_thresholds(arrays["threshold"], compounds.activities, compounds.activity_given)
    else:
        threshold = np.array([float(value) for value in given], dtype=np.float64)
    return Sweep(arrays, threshold, activity_name=compounds.activity_name, layout=compounds.layout, scale=scaling)
