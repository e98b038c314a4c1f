"""Times orvika.ground_motion_map on a 201 x 201 grid at one period.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_map.py [REPEATS]

Prints the median and the fastest wall time of REPEATS maps (default 51): on
every CPU the process may use (threads=-1), on one thread, with two quantiles
and an exceedance level, and with geographic sites; then rupture_distances
alone on the grid's 40,401 sites. Not a test: CI times nothing.
"""

from __future__ import annotations

import statistics
import sys
import time

import numpy as np

import orvika

REPEATS = int(sys.argv[1]) if len(sys.argv) > 1 else 51
RUPTURE = orvika.Rupture(east=-20.0, north=-25.0, strike=35.0, DIP=40.0, Z_TOR=2.0, length=60.0, width=25.0)
GEOGRAPHIC = orvika.Rupture(lon=138.0, lat=36.0, strike=35.0, DIP=40.0, Z_TOR=2.0, length=60.0, width=25.0)
AXIS = np.linspace(-100.0, 100.0, 201)
SCENARIO = dict(PERIOD=0.2, M=7.0, F_RV=1.0, F_NM=0.0, V_S30=500.0, F_VS=0.0)


def timed(what: str, call) -> None:
    call()  # warm
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    print(f"{what:<64} median {statistics.median(times) * 1e3:7.2f} ms  best {min(times) * 1e3:7.2f} ms")


def main() -> None:
    print(f"{orvika._evaluate._cpu_count()} CPUs, {REPEATS} repeats")
    timed("ground_motion_map 201 x 201, every CPU",
          lambda: orvika.ground_motion_map(RUPTURE, AXIS, AXIS, threads=-1, **SCENARIO))
    timed("ground_motion_map 201 x 201, one thread",
          lambda: orvika.ground_motion_map(RUPTURE, AXIS, AXIS, threads=1, **SCENARIO))
    timed("  with quantiles [0.16, 0.84] and exceedance [0.2], every CPU",
          lambda: orvika.ground_motion_map(RUPTURE, AXIS, AXIS, threads=-1, quantiles=[0.16, 0.84],
                                           exceedance=[0.2], **SCENARIO))
    lon, lat = 138.0 + AXIS / 90.0, 36.0 + AXIS / 111.0
    timed("  geographic, lon x lat 201 x 201, every CPU",
          lambda: orvika.ground_motion_map(GEOGRAPHIC, lon=lon, lat=lat, threads=-1, **SCENARIO))
    east, north = np.meshgrid(AXIS, AXIS)
    timed("rupture_distances, 40,401 sites", lambda: orvika.rupture_distances(RUPTURE, east, north))


if __name__ == "__main__":
    main()
