"""Figures of the Python package's frames, one scalar call and Ctrl-C.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_frames.py [ROWS]

On ROWS (default 10,000,000) scenarios in a float32 frame, in interleaved
rounds (ORVIKA_BENCH_ROUNDS, default 5) so that a change of the machine's
load falls on every measure alike, medians of:

  A  orvika.evaluate on the frame's columns, then a DataFrame of its six
     results built from the numpy arrays (pandas' default, a copy): what a
     user would write instead;
  B  orvika.evaluate_frame(frame): the frame, its results and status;

and the ratio B / A (goal at most 1.5). Then, with tracemalloc, the peak
memory evaluate_frame allocates beyond what it returns, against the sizes
of its result and of the input frame (goal: growth at most output + frame).
Then one scalar evaluate call (goal at most 10 us) and the time from SIGINT
to KeyboardInterrupt in a long evaluate, run() and read_scenarios().
"""

from __future__ import annotations

import os
import signal
import statistics
import subprocess
import sys
import time
import timeit
import tracemalloc

import numpy as np
import pandas as pd

import orvika

ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
ROUNDS = int(os.environ.get("ORVIKA_BENCH_ROUNDS", "5"))


def scenario_frame(n: int) -> pd.DataFrame:
    rng = np.random.default_rng(7)
    periods = orvika.PERIODS[2:]
    r_rup = rng.uniform(5.0, 200.0, n).astype(np.float32)
    columns = {
        "PERIOD": rng.choice(periods, n), "M": rng.uniform(5, 8, n), "F_RV": np.ones(n),
        "F_NM": np.zeros(n), "Z_TOR": rng.uniform(0, 5, n), "DIP": rng.uniform(30, 90, n),
        "V_S30": rng.uniform(200, 1200, n), "F_VS": np.zeros(n),
        "Z1": np.where(rng.random(n) < 0.3, -999.0, rng.uniform(10, 800, n)),
        "R_Rup": r_rup, "R_JB": r_rup * np.float32(0.9), "R_x": r_rup * np.float32(0.5),
    }
    return pd.DataFrame({k: np.asarray(v, dtype=np.float32) for k, v in columns.items()})


def by_hand(frame: pd.DataFrame) -> pd.DataFrame:
    res = orvika.evaluate(frame, errors="mask")
    return pd.DataFrame({name: getattr(res, name) for name in orvika.RESULT_COLUMNS})


def frame_figures(frame: pd.DataFrame) -> None:
    a_times, b_times = [], []
    for _ in range(ROUNDS):
        for times, work in ((a_times, by_hand), (b_times, orvika.evaluate_frame)):
            start = time.perf_counter()
            out = work(frame)
            times.append(time.perf_counter() - start)
            del out
    a, b = statistics.median(a_times), statistics.median(b_times)
    print(f"{len(frame):,} rows, {ROUNDS} rounds, medians: evaluate + DataFrame of six results "
          f"{a:.3f} s, evaluate_frame {b:.3f} s, ratio {b / a:.2f} (goal <= 1.5)")
    print(f"  all rounds: A {[round(t, 3) for t in a_times]}, B {[round(t, 3) for t in b_times]}")

    tracemalloc.start()
    before, _ = tracemalloc.get_traced_memory()
    tracemalloc.reset_peak()
    out = orvika.evaluate_frame(frame)
    after, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    output = int(out.memory_usage(deep=True).sum())
    given = int(frame.memory_usage(deep=True).sum())
    print(f"  evaluate_frame memory: peak growth {(peak - before) / 1e6:.0f} MB, kept "
          f"{(after - before) / 1e6:.0f} MB; the output frame {output / 1e6:.0f} MB, the input "
          f"frame {given / 1e6:.0f} MB (goal: growth <= {(output + given) / 1e6:.0f} MB)")


def scalar_figure() -> None:
    kw = dict(PERIOD=0.2, M=6.5, F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760, F_VS=0, R_Rup=20,
              R_JB=18.5, R_x=18.5)
    n = 100_000
    call = [timeit.timeit(lambda: orvika.evaluate(**kw), number=n) / n * 1e6 for _ in range(ROUNDS)]
    psa = [timeit.timeit(lambda: orvika.evaluate(**kw).PSA, number=n) / n * 1e6
           for _ in range(ROUNDS)]
    print(f"one scalar evaluate: median {statistics.median(call):.2f} us, with .PSA "
          f"{statistics.median(psa):.2f} us (goal <= 10 us)")


LINE = "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5"
EVALUATE = ("orvika.evaluate(PERIOD=0.2, M=np.broadcast_to(np.float32(6.5), ({n},)), F_RV=1, "
            "F_NM=0, Z_TOR=3, DIP=45, V_S30=760, F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5, "
            "threads={threads})")
LONG_CALLS = {
    "evaluate, 3e7 scenarios, 1 thread": EVALUATE.format(n=30_000_000, threads=1),
    "evaluate, 1e8 scenarios, every CPU": EVALUATE.format(n=100_000_000, threads=-1),
    "run() on an endless file": "orvika.run('/dev/stdin', '/dev/null')",
    "read_scenarios() on an endless file": "orvika.read_scenarios('/dev/stdin')",
}


def interrupt_figures() -> None:
    for name, call in LONG_CALLS.items():
        waits = []
        for _ in range(ROUNDS):
            code = ("import time, numpy as np, orvika\nprint('start', flush=True)\n"
                    f"try:\n    {call}\nexcept KeyboardInterrupt:\n"
                    "    print(time.monotonic(), flush=True)\n")
            feeder = subprocess.Popen(["yes", LINE], stdout=subprocess.PIPE)
            child = subprocess.Popen([sys.executable, "-c", code], stdin=feeder.stdout,
                                     stdout=subprocess.PIPE, text=True)
            feeder.stdout.close()  # type: ignore[union-attr]
            child.stdout.readline()  # type: ignore[union-attr]
            time.sleep(0.5)
            sent = time.monotonic()
            child.send_signal(signal.SIGINT)
            out, _ = child.communicate(timeout=60)
            feeder.kill()
            feeder.wait()
            waits.append((float(out.split()[0]) - sent) * 1e3)
        print(f"SIGINT to KeyboardInterrupt, {name}: median {statistics.median(waits):.1f} ms, "
              f"max {max(waits):.1f} ms (goal <= 500 ms)")


if __name__ == "__main__":
    frame_figures(scenario_frame(ROWS))
    scalar_figure()
    interrupt_figures()
