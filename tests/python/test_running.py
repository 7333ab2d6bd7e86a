"""How a computation runs: on the caller's buffer without a copy, without the GIL, stopped by
Ctrl-C, with a progress bar."""

import json
import signal
import subprocess
import sys
import textwrap
import threading
import time
import warnings

import numpy as np
import pytest

import zeli
from conftest import EXAMPLES

# Fills an n × d float32 array of the given order in place (no temporary of its size), then
# prints the growth of the resident memory's peak over zeli.compute (Linux: the peak is reset to
# the current size first), the bytes the run itself takes at most, and the array's size.
PEAK_MEMORY = textwrap.dedent("""
    import json, sys
    import numpy as np
    import zeli
    def status(field):
        with open("/proc/self/status") as file:
            return next(int(line.split()[1]) * 1024 for line in file if line.startswith(field + ":"))
    n, d, order = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    descriptors = np.empty((n, d), dtype=np.float32, order=order)
    descriptors[...] = np.arange(d, dtype=np.float32) % 97
    descriptors += np.arange(n, dtype=np.float32)[:, None]
    activity = np.linspace(4, 9, n, dtype=np.float32)
    with open("/proc/self/clear_refs", "w") as file:
        file.write("5")
    before = status("VmRSS")
    zeli.compute(descriptors, activity, 6.5, threads=1)
    growth = status("VmHWM") - before
    print(json.dumps({"growth": growth, "run": zeli._core.run_bytes(n, d, 1), "array": descriptors.nbytes}))
""")


# What else may grow during a run: threads' stacks, the result's arrays.
SLACK = 4 * 2**20


def peak_memory_growth(order):
    # 256 compounds × 25,000 descriptors: a 25.6 MB array, more than three times what the run
    # takes beside it (each thread's block of 64 rows, laid out by descriptor, and the tiles). So
    # few compounds with many descriptors would not do: that block would outweigh the array.
    run = subprocess.run([sys.executable, "-c", PEAK_MEMORY, "256", "25000", order], capture_output=True,
                         text=True, check=True)
    return json.loads(run.stdout)


def test_a_float32_c_contiguous_array_is_not_copied():
    measured = peak_memory_growth("C")
    assert measured["run"] + SLACK < measured["array"], "the run's own memory would hide a copy"
    assert measured["growth"] < measured["run"] + SLACK, measured


def test_the_memory_measure_sees_a_copy():
    # A Fortran-order array must be copied into rows: the same measure shows it.
    measured = peak_memory_growth("F")
    assert measured["growth"] >= measured["array"], measured


# Computes for most of a minute unless interrupted; says when the computation starts, and how
# it ended. A shell may start its background jobs with SIGINT ignored; Python's own handler is
# what a person at a console has.
INTERRUPTED = textwrap.dedent("""
    import signal, sys, time
    import numpy as np
    import zeli
    signal.signal(signal.SIGINT, signal.default_int_handler)
    random = np.random.default_rng(1)
    descriptors = random.random((40000, 300), dtype=np.float32)
    activity = random.random(40000, dtype=np.float32) * 5 + 4
    print("computing", flush=True)
    try:
        zeli.compute(descriptors, activity, 6.5, progress=sys.argv[1] == "progress")
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
        # The next run is not cancelled by the last one's Ctrl-C.
        print(zeli.compute(descriptors[:5], activity[:5], 6.5).actives, flush=True)
""")


@pytest.mark.parametrize("progress", ["progress", "quiet"])
def test_ctrl_c_stops_a_long_computation(progress):
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED, progress], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "computing\n"
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        sent = time.monotonic()
        output, errors = child.communicate(timeout=60)
    finally:
        child.kill()
    # A no-hang check: the whole run takes ten times as long.
    assert time.monotonic() - sent < 10
    lines = output.splitlines()
    assert child.returncode == 0 and lines[0] == "interrupted", output + errors
    assert 0 <= float(lines[1]) <= 5


# Reports written by the program from several threads at once, then SIGINT: the process's own
# handler (Python's, at the C level) is in place again, and Ctrl-C is a KeyboardInterrupt.
WRITES_FROM_THREADS = textwrap.dedent("""
    import ctypes, os, signal, sys, threading
    from zeli import _core
    libc = ctypes.CDLL(None, use_errno=True)
    def c_handler():
        action = ctypes.create_string_buffer(256)  # struct sigaction: the handler comes first
        libc.sigaction(signal.SIGINT, None, action)
        return ctypes.c_void_p.from_buffer(action).value
    before = c_handler()
    data, folder = sys.argv[1].encode(), sys.argv[2]
    def write(k):
        report = os.path.join(folder, f"report{k}.csv").encode()
        for _ in range(40):
            assert _core.run_program([b"zeli", data, b"-t", b"6", b"-q", b"-o", report]) == 0
    threads = [threading.Thread(target=write, args=(k,)) for k in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print("handler kept" if c_handler() == before else "handler replaced", flush=True)
    try:
        os.kill(os.getpid(), signal.SIGINT)
        print("no KeyboardInterrupt", flush=True)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)
""")


def test_sigint_handler_is_back_after_writes_from_threads(tmp_path):
    data = EXAMPLES / "five.csv"
    child = subprocess.run([sys.executable, "-c", WRITES_FROM_THREADS, str(data), str(tmp_path)],
                           capture_output=True, text=True, timeout=300)
    assert child.returncode == 0 and child.stdout.splitlines()[-2:] == ["handler kept", "KeyboardInterrupt"], \
        child.stdout[-500:] + child.stderr[-2000:]
    assert sorted(entry.name for entry in tmp_path.iterdir()) == [f"report{k}.csv" for k in range(4)]


def test_the_gil_is_free_while_computing():
    # The calling thread waits without the GIL: Python code in another thread keeps running, with
    # no pause near the length of the computation.
    random = np.random.default_rng(2)
    descriptors = random.random((6000, 200), dtype=np.float32)
    activity = random.random(6000, dtype=np.float32) * 5 + 4
    finished = threading.Event()
    worker = threading.Thread(target=lambda: (zeli.compute(descriptors, activity, 6.5, threads=1), finished.set()))
    started = time.monotonic()
    worker.start()
    last = started
    longest_pause = 0.0
    while not finished.is_set():
        now = time.monotonic()
        longest_pause = max(longest_pause, now - last)
        last = now
    worker.join()
    duration = time.monotonic() - started
    assert longest_pause < duration / 2, (longest_pause, duration)


def test_progress_bar_on_standard_error(capsys, data_sets):
    data = data_sets["bzr"]
    zeli.compute(data.descriptors, data.activity, 7, progress=True)
    drawn = capsys.readouterr().err
    assert drawn.startswith("\r  Distances [") and drawn.endswith("\n")
    assert "[" + "#" * 30 + "] 100%  done in" in drawn.split("\r")[-1]
    zeli.sweep(data.descriptors, data.activity, progress=False)
    zeli.compute(data.descriptors, data.activity, 7)
    assert capsys.readouterr().err == ""


def test_sweep_survives_a_thread_that_rewrites_its_activities():
    # zeli sorts and indexes by the activities: were they read in place while another thread
    # shuffles them (and slips in NaN), the sort would run off its ends. A changed result is all
    # such a writer may cause.
    rng = np.random.default_rng(7)
    descriptors = rng.random((400, 6), dtype=np.float32)
    activity = (rng.random(400, dtype=np.float32) * 4 + 4).astype(np.float32)
    stop = threading.Event()

    def rewrite():
        own = np.random.default_rng(8)
        while not stop.is_set():
            activity[:] = own.permutation(activity)
            activity[own.integers(0, 400)] = np.nan
            activity[np.isnan(activity)] = 5.0

    writer = threading.Thread(target=rewrite)
    writer.start()
    try:
        for _ in range(200):
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                try:
                    swept = zeli.sweep(descriptors, activity)
                except ValueError:
                    continue  # a NaN seen by the check before the run: refused, as it should be
            assert len(swept.index) >= 1
    finally:
        stop.set()
        writer.join()
