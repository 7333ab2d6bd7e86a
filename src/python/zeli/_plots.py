"""Result.plot and Sweep.plot: pictures of a run with matplotlib, which zeli needs only for them."""

from __future__ import annotations

from typing import Any

import numpy as np

# The index the report quotes as a reference: agreement clearly above unrelated labels (about 0.5).
REFERENCE_INDEX = 0.65

# One colour per class wherever zeli draws them: H (actives) warm, L (less actives) cool.
CLASS_COLOURS = {"H": "tab:red", "L": "tab:blue"}


def _pyplot() -> Any:
    try:
        import matplotlib.pyplot as pyplot
    except ImportError:
        raise ImportError("zeli's plots need matplotlib: on Debian install python3-matplotlib "
                          "(apt-get install python3-matplotlib), elsewhere pip install matplotlib") from None
    return pyplot


def _axes(ax: Any) -> Any:
    return _pyplot().subplots()[1] if ax is None else ax


def plot_result(result: Any, ax: Any = None, space_neighbours: bool = False) -> Any:
    """The compounds on the mean-distance axis against their activity, a colour per class, and
    the threshold that splits them; with space_neighbours, each compound joined to its nearest
    compound in the full descriptor space."""
    ax = _axes(ax)
    if space_neighbours:
        _join_space_neighbours(ax, result)
    counts = {"H": result.actives, "L": result.less_actives}
    for label in ("H", "L"):
        members = result.classes == label
        ax.scatter(result.norm_mean_distance[members], result.activity[members], s=14,
                   color=CLASS_COLOURS[label], label=f"{label} ({counts[label]})")
    ax.axhline(result.threshold, color="0.3", linestyle="--", linewidth=1,
               label=f"threshold {result.threshold:g}")
    ax.set_xlabel("mean distance, rescaled (norm_mean_distance)")
    ax.set_ylabel(result.activity_name or "activity")
    ax.set_title(f"ZELI {result.index:.4f} at {result.threshold:g}")
    ax.legend(loc="best", fontsize="small")
    return ax


def _join_space_neighbours(ax: Any, result: Any) -> None:
    """A faint segment from each compound to its nearest compound in descriptor space, under the
    points: where the axis keeps neighbours together the segments are short and flat."""
    from matplotlib.collections import LineCollection

    x, y = result.norm_mean_distance, result.activity
    rows = np.flatnonzero(result.nearest_compound >= 0)
    partners = result.nearest_compound[rows]
    segments = np.stack([np.column_stack([x[rows], y[rows]]), np.column_stack([x[partners], y[partners]])], axis=1)
    ax.add_collection(LineCollection(segments, colors="0.6", linewidths=0.6, alpha=0.6, zorder=0,
                                     label="nearest in descriptor space"))


def _mark_at(sweep: Any, mark: Any) -> Any:
    """The threshold to mark: the one given, else where the index is highest (None when no
    threshold has an index)."""
    if mark is False:
        return None
    if mark is not None:
        return float(mark)
    if len(sweep) == 0 or np.isnan(sweep.index).all():
        return None
    return float(sweep.threshold[int(np.nanargmax(sweep.index))])


def plot_sweep(sweep: Any, ax: Any = None, mark: Any = None) -> Any:
    """The index at every threshold as steps, the classes' sizes on a second axis, the 0.65
    reference and a marked threshold."""
    ax = _axes(ax)
    order = np.argsort(sweep.threshold, kind="stable")
    threshold = np.asarray(sweep.threshold, dtype=np.float64)[order]
    # What chance gives at each threshold: the exact mean ± 2 standard deviations under random
    # labels with the row's class sizes.
    mean, sd = sweep.chance_mean[order], sweep.chance_sd[order]
    ax.fill_between(threshold, mean - 2 * sd, mean + 2 * sd, step="post", color="0.85", linewidth=0,
                    label="chance (mean ± 2 sd)")
    ax.step(threshold, sweep.index[order], where="post", color="black", label="ZELI")
    ax.step(threshold, sweep.space_agreement[order], where="post", color="tab:purple", linestyle="-.",
            linewidth=1, label="SpaceAgreement")
    ax.axhline(REFERENCE_INDEX, color="tab:green", linestyle=":", linewidth=1,
               label=f"reference {REFERENCE_INDEX:g}")
    ax.set_xlabel(f"threshold ({sweep.activity_name})" if sweep.activity_name else "threshold")
    ax.set_ylabel("ZELI")
    ax.set_ylim(0.0, 1.05)
    sizes = ax.twinx()
    for label, counts in (("H", sweep.actives), ("L", sweep.less_actives)):
        sizes.step(threshold, counts[order], where="post", color=CLASS_COLOURS[label], alpha=0.5,
                   linewidth=1, label=f"{label} compounds")
    sizes.set_ylabel("compounds per class")
    # The index above the class sizes, which the second axes would otherwise draw over it.
    ax.set_zorder(sizes.get_zorder() + 1)
    ax.patch.set_visible(False)
    marked = _mark_at(sweep, mark)
    if marked is not None:
        ax.axvline(marked, color="0.3", linestyle="--", linewidth=1, label=f"threshold {marked:g}")
    lines, labels = ax.get_legend_handles_labels()
    more_lines, more_labels = sizes.get_legend_handles_labels()
    ax.legend(lines + more_lines, labels + more_labels, loc="best", fontsize="small")
    return ax
