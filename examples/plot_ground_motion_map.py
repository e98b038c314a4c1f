"""A scenario ground-motion map around a dipping reverse rupture.

    PYTHONPATH=build/python /usr/bin/python3 examples/plot_ground_motion_map.py [OUTPUT_DIR]

writes ground-motion-map.png into OUTPUT_DIR (default: the current
directory): the median PSA at 0.2 s of a magnitude 7 reverse rupture on a
201 x 201 grid, the rupture's surface projection and trace drawn, beside the
probability that the motion exceeds 0.2 g. Needs matplotlib (Debian:
python3-matplotlib).
"""

from __future__ import annotations

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")  # files only, no display
import matplotlib.colors as colors
import matplotlib.pyplot as plt
import numpy as np

import orvika


def surface_projection(r: orvika.Rupture) -> tuple[np.ndarray, np.ndarray]:
    """The corners of the rupture's surface projection (km), closed."""
    s = np.radians(r.strike)
    along = r.length * np.array([np.sin(s), np.cos(s)])
    down = r.width * np.cos(np.radians(float(r.DIP))) * np.array([np.cos(s), -np.sin(s)])
    start = np.array([r.east, r.north])
    corners = np.array([start, start + along, start + along + down, start + down, start])
    return corners[:, 0], corners[:, 1]


def main(out: Path) -> None:
    rupture = orvika.Rupture(east=-20.0, north=-25.0, strike=35.0, DIP=40.0, Z_TOR=2.0,
                             length=60.0, width=25.0)
    axis = np.linspace(-100.0, 100.0, 201)
    level = 0.2
    ds = orvika.ground_motion_map(rupture, axis, axis, PERIOD=0.2, M=7.0, F_RV=1.0, F_NM=0.0,
                                  V_S30=500.0, F_VS=0.0, exceedance=[level])

    fig, (left, right) = plt.subplots(1, 2, figsize=(12, 5.2), constrained_layout=True)
    x, y = surface_projection(rupture)
    median = left.pcolormesh(ds["east"], ds["north"], ds["PSA"], shading="nearest",
                             norm=colors.LogNorm(vmin=0.02, vmax=1.0), cmap="viridis")
    fig.colorbar(median, ax=left, label="median PSA at 0.2 s (g)")
    lines = left.contour(ds["east"], ds["north"], ds["PSA"], levels=[0.05, 0.1, 0.2, 0.4],
                         colors="white", linewidths=0.6)
    left.clabel(lines, fmt="%g g", fontsize=7)
    chance = right.pcolormesh(ds["east"], ds["north"], ds["exceedance_probability"].sel(level=np.float32(level)),
                              shading="nearest", vmin=0.0, vmax=1.0, cmap="magma")
    fig.colorbar(chance, ax=right, label=f"P(PSA at 0.2 s > {level} g)")
    for ax in (left, right):
        ax.fill(x, y, facecolor="none", edgecolor="white", linestyle="--", linewidth=1.0,
                label="surface projection")
        ax.plot(x[:2], y[:2], color="red", linewidth=2.5, label="top edge (trace)")
        ax.set_aspect("equal")
        ax.set_xlabel("east (km)")
        ax.set_ylabel("north (km)")
        ax.legend(loc="lower right", fontsize=8, framealpha=0.8)
    left.set_title("M 7 reverse, DIP 40°, Z_TOR 2 km, V_S30 500 m/s")
    right.set_title("Chance of exceeding 0.2 g")
    fig.savefig(out / "ground-motion-map.png", dpi=110)


if __name__ == "__main__":
    main(Path(sys.argv[1]) if len(sys.argv) > 1 else Path.cwd())
