"""A response spectrum and a distance-attenuation curve from the orvika model.

    PYTHONPATH=build/python /usr/bin/python3 examples/plot_response_curves.py [OUTPUT_DIR]

writes response-by-period.png (median PSA against period for three
magnitudes, with the 16th to 84th percentile of the model's spread for the
middle one) and attenuation.png (PSA at 0.2 s and 1 s against rupture distance, on rock and on
soft soil) into OUTPUT_DIR (default: the current directory). Needs matplotlib
(Debian: python3-matplotlib).
"""

from __future__ import annotations

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")  # files only, no display
import matplotlib.pyplot as plt
import numpy as np

import orvika


def plot_response_by_period(path: Path) -> None:
    periods = orvika.PERIODS[orvika.PERIODS > 0]  # the codes -1 and -2 are not periods
    fig, ax = plt.subplots(figsize=(7, 5))
    for M, colour in [(5.5, "tab:blue"), (6.5, "tab:green"), (7.5, "tab:red")]:
        s = orvika.spectrum(M=M, R_Rup=20.0, R_JB=18.0, R_x=18.0, V_S30=400.0, Z_TOR=2.0,
                            DIP=60.0, F_RV=1.0, periods=periods)
        ax.plot(s["PERIOD"], s["PSA"], marker="o", markersize=3, color=colour, label=f"M {M}")
        if M == 6.5:
            # The model's log-normal spread around the median, from the same scenarios.
            res = orvika.evaluate(s[list(orvika.RECORD_COLUMNS)])
            ax.fill_between(s["PERIOD"], res.quantile(0.16), res.quantile(0.84), color=colour,
                            alpha=0.15, label="M 6.5, 16th to 84th percentile")
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("Period (s)")
    ax.set_ylabel("PSA (g)")
    ax.set_title("Response spectrum: reverse fault, R_Rup 20 km, V_S30 400 m/s")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path, dpi=120)
    plt.close(fig)


def plot_attenuation(path: Path) -> None:
    distance = np.geomspace(1.0, 300.0, 120)
    fig, ax = plt.subplots(figsize=(7, 5))
    for period, style in [(0.2, "-"), (1.0, "--")]:
        for V_S30, colour in [(760.0, "tab:brown"), (270.0, "tab:olive")]:
            # One call for the whole curve: broadcasting over distance.
            res = orvika.evaluate(PERIOD=period, M=7.0, F_RV=0.0, F_NM=0.0, Z_TOR=0.0, DIP=90.0,
                                  V_S30=V_S30, F_VS=0.0, R_Rup=distance, R_JB=distance,
                                  R_x=distance)
            ax.plot(distance, res.PSA, style, color=colour,
                    label=f"T {period} s, V_S30 {V_S30:.0f} m/s")
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("R_Rup = R_JB (km)")
    ax.set_ylabel("PSA (g)")
    ax.set_title("Attenuation with distance: M 7, vertical strike-slip")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path, dpi=120)
    plt.close(fig)


def main() -> None:
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
    out.mkdir(parents=True, exist_ok=True)
    plot_response_by_period(out / "response-by-period.png")
    plot_attenuation(out / "attenuation.png")
    print(f"wrote {out / 'response-by-period.png'} and {out / 'attenuation.png'}")


if __name__ == "__main__":
    main()
