"""Times the Python package against the C++ batch API, on the same scenarios.

    make bench            # or: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
                          #         -DORVIKA_BENCH=ON -DBUILD_TESTING=OFF && cmake --build build-bench
    PYTHONPATH=build-bench/python /usr/bin/python3 bench/python_package.py build-bench

What it prints, each the best of five runs (wall time):
- evaluate over N scenarios already in twelve float32 arrays, on one thread,
  on 2, 4, 8 and on every CPU, per scenario, beside the batch API
  (bench/time_batch_records) on the same records and thread counts, the two
  interleaved in rounds;
- read_scenarios on a file of N records, per record, beside np.loadtxt on it.
Not a test: CI times nothing.
"""

from __future__ import annotations

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

import orvika

N = int(os.environ.get("ORVIKA_BENCH_SCENARIOS", 1_000_000))
ROUNDS = int(os.environ.get("ORVIKA_BENCH_ROUNDS", 3))


def records(n: int) -> np.ndarray:
    """Accepted scenarios over every period, a third asking for the default
    Z1, drawn as whole hundredths so that the decimal file reads back the same."""
    rng = np.random.default_rng(2008)
    r = np.empty((n, 12), dtype=np.float64)
    r[:, 0] = orvika.PERIODS[np.arange(n) % 24]
    r[:, 1] = rng.integers(450, 800, n) / 100
    style = np.arange(n) % 3
    r[:, 2] = style == 1
    r[:, 3] = style == 2
    r[:, 4] = rng.integers(0, 1500, n) / 100
    r[:, 5] = rng.integers(1000, 9000, n) / 100
    r[:, 6] = rng.integers(15000, 150000, n) / 100
    r[:, 7] = np.arange(n) % 2
    r[:, 8] = np.where(np.arange(n) % 3 == 0, -999.0, rng.integers(0, 200000, n) / 100)
    r[:, 9] = r[:, 4] + rng.integers(0, 28500, n) / 100
    r[:, 10] = np.floor(r[:, 9] * rng.random(n) * 100) / 100
    r[:, 11] = rng.integers(-20000, 20000, n) / 100
    return r.astype(np.float32)


def best(function, repeats: int = 5) -> float:
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def main() -> None:
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    cpus = len(os.sched_getaffinity(0))
    thread_counts = [t for t in (1, 2, 4, 8) if t < cpus] + [cpus]
    r = records(N)
    columns = [np.ascontiguousarray(r[:, k]) for k in range(12)]
    c = dict(zip(orvika.RECORD_COLUMNS, columns))
    args = (c["PERIOD"], c["M"], c["F_RV"], c["F_NM"], c["Z_TOR"], c["DIP"], c["V_S30"],
            c["F_VS"], c["R_Rup"], c["R_JB"], c["R_x"], c["Z1"])
    assert (orvika.evaluate(*args).status == 0).all()

    with tempfile.TemporaryDirectory() as tmp:
        raw = Path(tmp) / "records.f32"
        raw.write_bytes(r.tobytes())

        def cpp_ns(threads: int) -> float:
            done = subprocess.run([str(build / "bench" / "time_batch_records"), str(raw),
                                   str(threads)], capture_output=True, text=True, check=True)
            return float(done.stdout.split()[1])

        def python_ns(threads: int) -> float:
            return best(lambda: orvika.evaluate(*args, threads=threads)) / N * 1e9

        # Rounds of the two side by side, so that a change in the machine's
        # load falls on both; the fastest of every round counts.
        cpp = {t: float("inf") for t in thread_counts}
        py = dict(cpp)
        for _ in range(ROUNDS):
            for t in thread_counts:
                cpp[t] = min(cpp[t], cpp_ns(t))
                py[t] = min(py[t], python_ns(t))

        print(f"evaluate, {N:,} float32 scenarios, ns per scenario (fastest of {ROUNDS} rounds "
              f"of 5, interleaved with the C++); {cpus} CPUs; load average {os.getloadavg()[0]:.1f}")
        print("| threads | orvika.evaluate | C++ batch API | ratio | speed-up of evaluate over one thread |")
        print("|---|---|---|---|---|")
        for t in thread_counts:
            up = py[1] / py[t]
            print(f"| {t} | {py[t]:.1f} | {cpp[t]:.1f} | {py[t] / cpp[t]:.3f} | {up:.2f} ({up / t:.2f} x linear) |")

        text = Path(tmp) / "scenarios.txt"
        with open(text, "w") as f:
            f.write("PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n")
            np.savetxt(f, r.astype(np.float64), fmt="%.6g")
        size = text.stat().st_size
        read = best(lambda: orvika.read_scenarios(text), repeats=3)
        loadtxt = best(lambda: np.loadtxt(text, skiprows=1, dtype=np.float32), repeats=1)
        back = orvika.read_scenarios(text).to_numpy()
        assert np.array_equal(back, r)
        print(f"\nread_scenarios, {N:,} records ({size / N:.0f} bytes a line): "
              f"{read / N * 1e9:.0f} ns per record (best of 3); np.loadtxt {loadtxt / N * 1e9:.0f} ns")


if __name__ == "__main__":
    main()
