"""orvika.evaluate against a numpy script of the same model, side by side.

    PYTHONPATH=build-bench/python /usr/bin/python3 bench/python_vs_numpy.py PEER_SCRIPT

PEER_SCRIPT is the numpy script (a module with period_rows, default_z1 and
model). On the same 1,000,000 float32 scenarios (bench/python_package.py's,
a third asking for the default Z1) it times, in interleaved rounds, the
fastest of five calls of:
- the script's model alone on float64 copies of the arrays, with the rows
  and the default Z1 worked out beforehand (numpy runs on one thread);
- orvika.evaluate with threads=1 and with every CPU, everything included
  (look-up, checks, default Z1, the result arrays).
It prints ns per scenario and the ratios. Not a test: CI times nothing.
"""

from __future__ import annotations

import importlib.util
import os
import sys
import time
from pathlib import Path

import numpy as np

import orvika

sys.path.insert(0, str(Path(__file__).resolve().parent))
from python_package import records  # noqa: E402

N = int(os.environ.get("ORVIKA_BENCH_SCENARIOS", 1_000_000))
ROUNDS = int(os.environ.get("ORVIKA_BENCH_ROUNDS", 3))
NAMES = ["PERIOD", "M", "F_RV", "F_NM", "Z_TOR", "DIP", "V_S30", "F_VS", "Z1", "R_Rup", "R_JB", "R_x"]


def load(path: str):
    found = importlib.util.spec_from_file_location("numpy_peer", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def fastest(call, repeat: int = 5) -> float:
    best = float("inf")
    for _ in range(repeat):
        t0 = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - t0)
    return best


def main(argv: list[str]) -> int:
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    peer = load(argv[1])
    table = records(N)
    f32 = {name: np.ascontiguousarray(table[:, k], dtype=np.float32) for k, name in enumerate(NAMES)}
    f64 = {name: a.astype(np.float64) for name, a in f32.items()}
    row = peer.period_rows(f32["PERIOD"])
    Z1 = peer.default_z1(f64["Z1"], f64["V_S30"])
    a = f64

    def numpy_model():
        peer.model(row, a["M"], a["R_Rup"], a["R_JB"], a["R_x"], a["V_S30"], a["F_VS"], Z1, a["DIP"],
                   a["Z_TOR"], a["F_RV"], a["F_NM"])

    cpus = len(os.sched_getaffinity(0))
    best = {"numpy": float("inf"), "one": float("inf"), "all": float("inf")}
    for _ in range(ROUNDS):
        best["one"] = min(best["one"], fastest(lambda: orvika.evaluate(**f32, threads=1)))
        best["numpy"] = min(best["numpy"], fastest(numpy_model))
        best["all"] = min(best["all"], fastest(lambda: orvika.evaluate(**f32, threads=cpus)))
    ns = {k: v / N * 1e9 for k, v in best.items()}
    print(f"{N} float32 scenarios, fastest of {ROUNDS} rounds of 5, ns per scenario:")
    print(f"  numpy script, model alone, one thread   {ns['numpy']:8.1f}")
    print(f"  orvika.evaluate, threads=1              {ns['one']:8.1f}   {ns['numpy'] / ns['one']:6.2f} x numpy")
    print(f"  orvika.evaluate, threads={cpus:<2}             {ns['all']:8.1f}   {ns['numpy'] / ns['all']:6.2f} x numpy")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
