"""What zeli.compute adds to the core's own computation: the same arrays, one process, runs
alternating between zeli.compute (argument checks, the worker thread, the waits for Ctrl-C, the
Result's arrays) and the core's ComputeIndex called directly (zeli._core.core_compute_index).

The machine's noise can exceed the difference, so the script also measures what zeli.compute
adds apart, where nothing hides it: the check of every value for NaN and infinity at the full
size, and the cost of a call on 64 compounds, whose computation takes a fraction of a millisecond.

Usage: build/python/venv/bin/python bench/python_overhead.py [COMPOUNDS DESCRIPTORS] [RUNS]
(defaults 8000 200 and 9 runs of each; scripts/test-python builds that environment).
"""

import statistics
import sys
import time

import numpy as np

import zeli


def data_set(n, d):
    """Descriptors as a data set file gives them: six significant digits, each on its own scale."""
    random = np.random.default_rng(42)
    scale = 10.0 ** random.uniform(-2, 3, d)
    descriptors = (random.uniform(-1, 3, (n, d)) * scale).astype(np.float32)
    descriptors = np.array([float(f"{x:.6g}") for x in descriptors.ravel()], dtype=np.float32).reshape(n, d)
    activity = (4 + (np.arange(n) % 500) / 100).astype(np.float32)
    return descriptors, activity


def best_seconds(function, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    n, d = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) >= 3 else (8000, 200)
    runs = int(sys.argv[3]) if len(sys.argv) >= 4 else 9
    descriptors, activity = data_set(n, d)
    module_index = zeli.compute(descriptors, activity, 6.5).index
    core_index = zeli._core.core_compute_index(descriptors, activity, np.float32(6.5), 0)
    assert np.float32(module_index).tobytes() == np.float32(core_index).tobytes(), "different indices"
    times = {"zeli.compute": [], "core ComputeIndex": []}
    for run in range(runs):
        # Alternate which goes first, so that neither always meets a warm or cold machine.
        order = list(times) if run % 2 == 0 else list(reversed(times))
        for name in order:
            start = time.perf_counter()
            if name == "zeli.compute":
                zeli.compute(descriptors, activity, 6.5)
            else:
                zeli._core.core_compute_index(descriptors, activity, np.float32(6.5), 0)
            times[name].append(time.perf_counter() - start)
    print(f"{n} x {d} float32, {runs} runs each, threads: every processor")
    print(f"{'':20s} {'best s':>8s} {'median s':>9s}")
    for name, values in times.items():
        print(f"{name:20s} {min(values):8.4f} {statistics.median(values):9.4f}")
    module, core = times["zeli.compute"], times["core ComputeIndex"]
    print(f"overhead: {100 * (statistics.median(module) / statistics.median(core) - 1):+.1f}% of the median, "
          f"{100 * (min(module) / min(core) - 1):+.1f}% of the best run")

    check = best_seconds(lambda: zeli._core.first_non_finite(descriptors), 50)
    rows = np.linspace(0, n - 1, 64).astype(int)  # activities from both classes
    small, small_activity = descriptors[rows], activity[rows]
    call = best_seconds(lambda: zeli.compute(small, small_activity, 6.5), 200) - best_seconds(
        lambda: zeli._core.core_compute_index(small, small_activity, np.float32(6.5), 0), 200)
    added = check + call
    print(f"apart: NaN/inf check {1000 * check:.2f} ms + per call {1000 * call:.2f} ms = {1000 * added:.2f} ms, "
          f"{100 * added / min(core):.2f}% of the core's best run")


if __name__ == "__main__":
    main()
