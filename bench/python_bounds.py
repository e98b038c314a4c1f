"""The Python module's time bounds that its tests leave to the bench, each
checked (exit 1 where one is missed, after printing them all):

- Ctrl-C ends each of the tests' long calls within half a second: the
  median of five, from SIGINT to the KeyboardInterrupt;
- a Python thread counting while a long evaluate runs on one thread gets
  more than 0.3 of the rate it counts at alone: the GIL is let go for the
  C++ work (the median of five).

    PYTHONPATH=build/python python3 bench/python_bounds.py
"""

from __future__ import annotations

import statistics
import sys
import threading
import time
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python" / "tests"))

import orvika  # noqa: E402
from conftest import random_records  # noqa: E402
from test_threads_and_interrupts import LONG_CALLS, interrupted_call  # noqa: E402

missed = []


def report(name: str, figure: str, fits: bool) -> None:
    print(f"{name}: {figure} {'ok' if fits else 'MISSED'}")
    if not fits:
        missed.append(name)


for name in LONG_CALLS:
    seconds = []
    for _ in range(5):
        out, err, sent = interrupted_call(name)
        words = out.split()
        if words[:1] != ["interrupted"]:
            sys.exit(f"{name}: not interrupted: {out!r} {err!r}")
        seconds.append(float(words[1]) - sent)
    median = statistics.median(seconds)
    report(f"Ctrl-C in {name}", f"median {median * 1000:.1f} ms "
           f"({', '.join(f'{s * 1000:.0f}' for s in seconds)}), bound 500 ms", median < 0.5)


def share_while_computing(big: np.ndarray) -> float:
    count = 0
    stop = threading.Event()

    def spin() -> None:
        nonlocal count
        while not stop.is_set():
            count += 1

    spinner = threading.Thread(target=spin)
    spinner.start()
    try:
        time.sleep(0.05)
        start, counted = time.perf_counter(), count
        time.sleep(0.1)
        rate = (count - counted) / (time.perf_counter() - start)  # alone
        start, counted = time.perf_counter(), count
        orvika.evaluate(dict(zip(orvika.RECORD_COLUMNS, big.T)), errors="mask", threads=1)
        during = (count - counted) / (time.perf_counter() - start)
    finally:
        stop.set()
        spinner.join()
    return during / rate


big = np.repeat(random_records(60_000, seed=2008), 4, axis=0)
shares = [share_while_computing(big) for _ in range(5)]
share = statistics.median(shares)
report("a Python thread's share of the interpreter during evaluate",
       f"median {share:.2f} of its rate alone ({', '.join(f'{s:.2f}' for s in shares)}), bound above 0.3", share > 0.3)

if missed:
    sys.exit(f"python_bounds.py: missed {'; '.join(missed)}")
