"""Result.plot and Sweep.plot draw what they say, on the Axes given or a new one, and say what to
install when matplotlib is missing."""

import sys

import numpy as np
import pandas
import pytest

import zeli

matplotlib = pytest.importorskip("matplotlib", reason="the plots need matplotlib (Debian: python3-matplotlib)")
matplotlib.use("Agg")
import matplotlib.pyplot as pyplot  # noqa: E402


@pytest.fixture
def frame():
    random = np.random.default_rng(11)
    frame = pandas.DataFrame(random.normal(size=(30, 4)), columns=["a", "b", "c", "d"],
                             index=[f"M{k}" for k in range(30)])
    frame["pKi"] = np.round(random.uniform(5, 9, 30), 1)
    return frame


@pytest.fixture(autouse=True)
def close_figures():
    yield
    pyplot.close("all")


def labels_of(ax):
    return [text.get_text() for text in ax.get_legend().get_texts()]


def test_result_plot_places_each_class_against_its_activity(frame, tmp_path):
    result = zeli.compute(frame, activity="pKi", threshold=7)
    ax = result.plot()
    ax.figure.savefig(tmp_path / "result.png")
    assert (tmp_path / "result.png").stat().st_size > 0
    points = {collection.get_label(): collection.get_offsets() for collection in ax.collections}
    high, low = points[f"H ({result.actives})"], points[f"L ({result.less_actives})"]
    assert len(high) == result.actives and len(low) == result.less_actives
    assert (high[:, 1] >= 7).all() and (low[:, 1] < 7).all()
    assert sorted(np.concatenate([high[:, 0], low[:, 0]])) == sorted(result.norm_mean_distance)
    threshold_line = [line for line in ax.get_lines() if line.get_label() == "threshold 7"]
    assert list(threshold_line[0].get_ydata()) == [7, 7]
    assert ax.get_ylabel() == "pKi"
    assert "norm_mean_distance" in ax.get_xlabel()


@pytest.mark.parametrize("mark, marked", [(None, "best"), (6.5, 6.5), (False, None)],
                         ids=["the highest index", "a given threshold", "none"])
def test_sweep_plot_steps_through_every_threshold(frame, tmp_path, mark, marked):
    sweep = zeli.sweep(frame, activity="pKi")
    ax = sweep.plot(mark=mark)
    ax.figure.savefig(tmp_path / "sweep.svg")
    index_line = [line for line in ax.get_lines() if line.get_label() == "ZELI"][0]
    assert index_line.get_drawstyle() == "steps-post"
    assert list(index_line.get_xdata()) == list(sweep.threshold)
    reference = [line for line in ax.get_lines() if line.get_label() == "reference 0.65"]
    assert list(reference[0].get_ydata()) == [0.65, 0.65]
    assert {"H compounds", "L compounds", "reference 0.65", "ZELI"} <= set(labels_of(ax))
    if marked == "best":
        marked = sweep.threshold[np.nanargmax(sweep.index)]
    marks = [line for line in ax.get_lines() if line.get_label().startswith("threshold ")]
    assert [line.get_xdata()[0] for line in marks] == ([] if marked is None else [marked])
    assert ax.get_xlabel() == "threshold (pKi)"


def test_plots_draw_on_the_axes_given(frame):
    figure, (left, right) = pyplot.subplots(1, 2)
    assert zeli.compute(frame, activity="pKi", threshold=7).plot(ax=left) is left
    assert zeli.sweep(frame, activity="pKi").plot(ax=right) is right


def test_without_matplotlib_the_error_says_what_to_install(frame, monkeypatch):
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    monkeypatch.setitem(sys.modules, "matplotlib.pyplot", None)
    with pytest.raises(ImportError, match=r"need matplotlib: on Debian install python3-matplotlib"):
        zeli.compute(frame, activity="pKi", threshold=7).plot()


def test_sweep_plot_draws_the_chance_band_and_the_space_index(frame):
    sweep = zeli.sweep(frame, activity="pKi")
    ax = sweep.plot()
    assert {"chance (mean ± 2 sd)", "SpaceAgreement"} <= set(labels_of(ax))
    space = [line for line in ax.get_lines() if line.get_label() == "SpaceAgreement"][0]
    assert space.get_drawstyle() == "steps-post"
    assert np.array_equal(space.get_ydata(), sweep.space_agreement, equal_nan=True)
    band = [collection for collection in ax.collections if collection.get_label() == "chance (mean ± 2 sd)"][0]
    drawn = band.get_paths()[0].vertices[:, 1]
    defined = ~np.isnan(sweep.chance_mean)
    low, high = (sweep.chance_mean - 2 * sweep.chance_sd)[defined], (sweep.chance_mean + 2 * sweep.chance_sd)[defined]
    assert drawn.min() == pytest.approx(low.min()) and drawn.max() == pytest.approx(high.max())


@pytest.mark.parametrize("space_neighbours", [False, True])
def test_result_plot_joins_each_compound_to_its_space_neighbour_when_asked(frame, space_neighbours):
    result = zeli.compute(frame, activity="pKi", threshold=7)
    ax = result.plot(space_neighbours=space_neighbours)
    joined = [collection for collection in ax.collections if collection.get_label() == "nearest in descriptor space"]
    assert len(joined) == int(space_neighbours)
    if space_neighbours:
        segments = joined[0].get_segments()
        assert len(segments) == len(result)
        # Each segment runs from a compound to its nearest one, both where the plot puts them.
        places = np.column_stack([result.norm_mean_distance, result.activity])
        for k, (start, end) in enumerate(segments):
            assert np.allclose(start, places[k]) and np.allclose(end, places[result.nearest_compound[k]])
        assert "nearest in descriptor space" in labels_of(ax)
