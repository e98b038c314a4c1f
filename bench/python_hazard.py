"""orvika.hazard_curves against a plain numpy script of the same sum.

    PYTHONPATH=build-bench/python /usr/bin/python3 bench/python_hazard.py

The case of bench/bench_hazard.cpp: a 50 km x 16 km reverse fault, M 5.5 to
7.5 on 0.1 bins at 2 km positions (1,217 floating ruptures), 2,000 sites, 5
periods, 40 levels. The numpy script takes the floating ruptures from
``source.ruptures()`` and, rupture by rupture, the distances from
``orvika.rupture_distances``, the medians and sigmas from ``orvika.evaluate``
(every CPU) and the normal from ``scipy.special.ndtr``, summing rate x P in
float64 (numpy's own exceedance work runs on one thread, as numpy does). It
runs over the first ORVIKA_BENCH_RUPTURES ruptures (default 200) and its
time is scaled to all of them. orvika.hazard_curves runs the whole source
on every CPU and on one thread. Prints exceedance terms and scenarios a
second, the ratio, and the largest relative difference between the two on
the ruptures both summed. Not a test: CI times nothing.
"""

from __future__ import annotations

import os
import time

import numpy as np
from scipy.special import ndtr

import orvika

ROUNDS = int(os.environ.get("ORVIKA_BENCH_ROUNDS", 3))
SOME = int(os.environ.get("ORVIKA_BENCH_RUPTURES", 200))
PERIODS = np.array([0.01, 0.1, 0.2, 1.0, 3.0], dtype=np.float32)
LEVELS = np.geomspace(1e-4, 3.0, 40)


def case(magnitudes=None) -> tuple[orvika.FaultSource, np.ndarray, np.ndarray, np.ndarray]:
    rupture = orvika.Rupture(east=0.0, north=0.0, strike=20.0, DIP=55.0, Z_TOR=1.0, length=50.0, width=16.0)
    source = orvika.FaultSource(rupture, F_RV=1.0, spacing=2.0, magnitudes=magnitudes or
                                orvika.TruncatedExponential(5.5, 7.5, 1.0, rate=0.05, bin_width=0.1))
    i = np.arange(2000)
    east = -40.0 + 2.0 * (i % 50)
    north = -25.0 + 2.0 * (i // 50)
    V_S30 = (200.0 + (i * 37) % 700).astype(np.float32)
    return source, east.astype(np.float64), north.astype(np.float64), V_S30


def numpy_curves(source: orvika.FaultSource, east, north, V_S30, count: int) -> np.ndarray:
    """The sum over the first ``count`` ruptures: rate x ndtr(-eps)."""
    frame = source.ruptures().iloc[:count]
    rupture = source.rupture
    log_levels = np.log(LEVELS)
    rate = np.zeros((east.size, PERIODS.size, LEVELS.size))
    for r in frame.itertuples():
        plane = orvika.Rupture(east=r.east, north=r.north, strike=rupture.strike, DIP=rupture.DIP,
                               Z_TOR=r.Z_TOR, length=r.length, width=r.width)
        d = orvika.rupture_distances(plane, east, north)
        res = orvika.evaluate(PERIOD=PERIODS[None, :], M=r.M, F_RV=source.F_RV, F_NM=source.F_NM, Z_TOR=r.Z_TOR,
                              DIP=rupture.DIP, V_S30=V_S30[:, None], F_VS=0.0, R_Rup=d.R_Rup[:, None],
                              R_JB=d.R_JB[:, None], R_x=d.R_x[:, None])
        eps = (log_levels - np.log(res.PSA.astype(np.float64))[..., None]) / res.Total_Sigma[..., None]
        rate += r.rate * ndtr(-eps)
    return rate


def best(f, rounds: int = ROUNDS) -> float:
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def main() -> None:
    source, east, north, V_S30 = case()
    n = len(source.ruptures())
    some = min(SOME, n)
    kw = dict(east=east, north=north, PERIOD=PERIODS, levels=LEVELS, V_S30=V_S30)
    scenarios = n * east.size * PERIODS.size
    terms = scenarios * LEVELS.size
    numpy_time = best(lambda: numpy_curves(source, east, north, V_S30, some)) * n / some
    all_time = best(lambda: orvika.hazard_curves(source, **kw))
    one_time = best(lambda: orvika.hazard_curves(source, **kw, threads=1), rounds=1)
    print(f"{n} ruptures x {east.size} sites x {PERIODS.size} periods x {LEVELS.size} levels, "
          f"{orvika._orvika.usable_cpus()} CPUs, load {os.getloadavg()[0]:.1f}")
    for name, t in (("numpy + scipy.special.ndtr", numpy_time), ("orvika.hazard_curves, every CPU", all_time),
                    ("orvika.hazard_curves, one thread", one_time)):
        print(f"  {name:34s} {t:8.3f} s  {terms / t / 1e6:9.1f} M terms/s  {scenarios / t / 1e6:8.2f} M scenarios/s")
    print(f"  every CPU / numpy: {numpy_time / all_time:.1f}x")
    # The two sums on the same ruptures: a source of the first ``some`` ruptures' magnitudes would place
    # them otherwise, so compare the numpy sum with the C++ one over the whole source's first ruptures by
    # running numpy on every rupture of a smaller source.
    small, e, nn, v = case(orvika.TruncatedExponential(6.5, 7.5, 1.0, rate=0.05, bin_width=0.5))
    m = len(small.ruptures())
    want = numpy_curves(small, e, nn, v, m)
    got = orvika.hazard_curves(small, east=e, north=nn, PERIOD=PERIODS, levels=LEVELS, V_S30=v)["rate"].values
    keep = want > 1e-300
    print(f"  {m}-rupture source: largest relative difference numpy vs orvika "
          f"{np.max(np.abs(got[keep] - want[keep]) / want[keep]):.2e}")


if __name__ == "__main__":
    main()
