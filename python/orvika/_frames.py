"""evaluate_frame and spectrum: the model over pandas frames."""

from __future__ import annotations

from typing import Literal, Optional

import numpy as np
import numpy.typing as npt
import pandas as pd

from orvika._evaluate import PERIODS, RECORD_COLUMNS, RESULT_COLUMNS, evaluate


def evaluate_frame(
    frame: pd.DataFrame,
    *,
    errors: Literal["raise", "mask"] = "mask",
    threads: Optional[int] = None,
) -> pd.DataFrame:
    """The model for each row of a frame of scenarios.

    ``frame`` has the record's columns under the report's names: ``PERIOD``,
    ``M``, ``F_RV``, ``F_NM``, ``Z_TOR``, ``DIP``, ``V_S30``, ``F_VS``,
    ``R_Rup``, ``R_JB``, ``R_x`` and, optionally, ``Z1`` (missing: -999, the
    default). Other columns are kept as they are.

    Returns a new frame with the same index: ``Z1`` holds the value the model
    used (as the report's Z1 column does), and the six results and ``status``
    (a categorical of :class:`orvika.Status` names) are added. ``errors`` and
    ``threads`` are as for :func:`orvika.evaluate`, but the default here is
    ``"mask"``, so that one bad row does not lose a partition's results.

    The function is a plain module-level function: it pickles by name, so it
    ships to dask workers as ``ddf.map_partitions(orvika.evaluate_frame)``.
    """
    missing = [c for c in RECORD_COLUMNS if c != "Z1" and c not in frame.columns]
    if missing:
        raise KeyError(f"the frame lacks the columns {missing}")
    inputs = {c: frame[c].to_numpy() for c in RECORD_COLUMNS if c in frame.columns}
    inputs.setdefault("Z1", np.float32(-999.0))
    res = evaluate(
        inputs["PERIOD"], inputs["M"], inputs["F_RV"], inputs["F_NM"], inputs["Z_TOR"],
        inputs["DIP"], inputs["V_S30"], inputs["F_VS"], inputs["R_Rup"], inputs["R_JB"],
        inputs["R_x"], inputs["Z1"], errors=errors, threads=threads)
    out = frame.copy()
    results = res.to_frame()
    results.index = frame.index
    out["Z1"] = results["Z1"]
    for name in RESULT_COLUMNS + ("status",):
        out[name] = results[name]
    return out


def spectrum(
    *,
    M: float,
    R_Rup: float,
    R_JB: float,
    R_x: float,
    V_S30: float,
    F_VS: float = 0.0,
    Z1: float = -999.0,
    F_RV: float = 0.0,
    F_NM: float = 0.0,
    Z_TOR: float = 0.0,
    DIP: float = 90.0,
    periods: Optional[npt.ArrayLike] = None,
    errors: Literal["raise", "mask"] = "raise",
) -> pd.DataFrame:
    """One scenario over the table's periods: its response spectrum.

    Every keyword is one of the scenario's values (the defaults: strike-slip,
    rupture from the surface, vertical, ``F_VS`` 0, the default ``Z1``).
    ``periods`` are the table's periods to use, in the order given (default:
    all 24 of :data:`orvika.PERIODS`, the codes -1 and -2 first; pass
    ``PERIODS[PERIODS > 0]`` for the spectral periods alone). A period not in
    the table is an error, as in the program.

    Returns the frame of :meth:`orvika.Evaluation.to_frame`, one row per
    period.
    """
    p = PERIODS if periods is None else np.asarray(periods)
    if p.ndim != 1:
        raise ValueError("periods must be one-dimensional")
    return evaluate(p, M, F_RV, F_NM, Z_TOR, DIP, V_S30, F_VS, R_Rup, R_JB, R_x, Z1,
                    errors=errors, threads=1).to_frame()
