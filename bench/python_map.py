"""Times orvika.ground_motion_map on a 201 x 201 grid at one period.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_map.py [REPEATS]

Prints the median and the fastest wall time of REPEATS maps (default 51): on
every CPU the process may use (threads=-1), on one thread, with two quantiles
and an exceedance level, with geographic sites, with a V_S30 DataArray
aligned by its coordinates, at four periods and over a list of as many
sites; then rupture_distances alone on the grid's 40,401 sites. Not a test: CI times nothing.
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
    import xarray as xr

    # A raster of V_S30 over a descending latitude, taken by its coordinates.
    raster = xr.DataArray(np.linspace(180.0, 900.0, AXIS.size)[::-1, None] * np.ones(AXIS.size),
                          dims=("lat", "lon"), coords={"lat": lat[::-1], "lon": lon})
    options = {k: v for k, v in SCENARIO.items() if k != "V_S30"}
    timed("  geographic, a V_S30 DataArray aligned by coordinates, every CPU",
          lambda: orvika.ground_motion_map(GEOGRAPHIC, lon=lon, lat=lat, V_S30=raster, threads=-1, **options))
    periods = {**options, "PERIOD": [0.1, 0.2, 0.5, 1.0]}
    timed("  four periods, every CPU",
          lambda: orvika.ground_motion_map(RUPTURE, AXIS, AXIS, V_S30=500.0, threads=-1, **periods))
    rng = np.random.default_rng(1)
    sites = orvika.Sites(east=rng.uniform(-100, 100, AXIS.size ** 2), north=rng.uniform(-100, 100, AXIS.size ** 2),
                         V_S30=rng.uniform(180, 900, AXIS.size ** 2))
    timed("  a list of 40,401 sites (orvika.Sites), every CPU",
          lambda: orvika.ground_motion_map(RUPTURE, sites, threads=-1,
                                           **{k: v for k, v in options.items() if k != "F_VS"}))
    east, north = np.meshgrid(AXIS, AXIS)
    timed("rupture_distances, 40,401 sites", lambda: orvika.rupture_distances(RUPTURE, east, north))


if __name__ == "__main__":
    main()
