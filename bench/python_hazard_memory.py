"""Peak memory of orvika.hazard_curves at 100,000 sites x 5 periods x 40
levels: the Dataset's rate and poe (152.6 MiB each) against the process's
peak resident set, less what the interpreter and its modules held before.

    PYTHONPATH=build-bench/python /usr/bin/python3 bench/python_hazard_memory.py [SITES] [SPACING_KM]
"""

from __future__ import annotations

import resource
import sys
import time

import numpy as np

import orvika


def main() -> None:
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    spacing = float(sys.argv[2]) if len(sys.argv) > 2 else 8.0
    rupture = orvika.Rupture(east=0.0, north=0.0, strike=20.0, DIP=55.0, Z_TOR=1.0, length=50.0, width=16.0)
    source = orvika.FaultSource(rupture, F_RV=1.0, spacing=spacing,
                                magnitudes=orvika.TruncatedExponential(5.5, 7.5, 1.0, rate=0.05, bin_width=0.5))
    i = np.arange(n)
    east = -100.0 + 200.0 * (i % 400) / 400.0
    north = -100.0 + 200.0 * (i // 400) / ((n + 399) // 400)
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    start = time.perf_counter()
    curves = orvika.hazard_curves(source, east=east, north=north, PERIOD=[0.01, 0.1, 0.2, 1.0, 3.0],
                                  levels=np.geomspace(1e-4, 3.0, 40), V_S30=400.0)
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    result = (curves["rate"].nbytes + curves["poe"].nbytes) / 2**20
    print(f"sites {n} ruptures {curves.attrs['ruptures']}: result (rate and poe) {result:.1f} MiB, "
          f"peak {peak:.1f} MiB ({before:.1f} before the call), peak - before - result "
          f"{peak - before - result:.1f} MiB, {seconds:.2f} s")


if __name__ == "__main__":
    main()
