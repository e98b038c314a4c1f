"""evaluate_frame and spectrum: the model over pandas frames."""

from __future__ import annotations

from typing import Any, Literal, Optional

import numpy as np
import numpy.typing as npt
import pandas as pd

from orvika._evaluate import (PERIODS, RESULT_COLUMNS, Evaluation, compute, evaluate,
                              first_failure, status_categorical, thread_count, _checked_errors)
from orvika._inputs import RECORD_COLUMNS, as_float32, gather_columns, missing_marks, one_value


def _copy_column(s: pd.Series) -> Any:
    """A column's values, copied, in their own dtype."""
    if isinstance(s.dtype, np.dtype):
        return s.to_numpy(copy=True)
    return s.array.copy()


def evaluate_frame(
    frame: pd.DataFrame,
    *,
    errors: Literal["raise", "mask"] = "mask",
    threads: Optional[int] = None,
) -> pd.DataFrame:
    """The model for each row of a frame of scenarios.

    ``frame`` has the record's columns under the report's names (the
    keywords of :func:`orvika.evaluate`, with their units): ``PERIOD``,
    ``M``, ``V_S30``, ``R_Rup``, ``R_JB``, ``R_x`` and, where they are not
    the defaults of :func:`orvika.evaluate` (``F_RV`` and ``F_NM`` 0,
    ``Z_TOR`` 0, ``DIP`` 90, ``F_VS`` 0, ``Z1`` -999), those columns too.
    Nullable and missing values are taken as :func:`evaluate` takes them.
    Other columns are kept as they are. A dask DataFrame is evaluated by
    partitions (``map_partitions``), lazily.

    Returns a new frame with the same index and the same columns, copied:
    ``Z1`` holds the value the model used (as the report's Z1 column does), a
    float32 ``PERIOD`` becomes float64 of the table's decimal (0.2 finds its
    rows), and the six results (float32) and ``status`` (a categorical of
    :class:`orvika.Status` names) are added. ``errors`` and ``threads`` are
    as for :func:`orvika.evaluate`, but the default here is ``"mask"``, so
    that one bad row does not lose a partition's results.

    The function is a plain module-level function: it pickles by name, so it
    ships to dask workers as ``ddf.map_partitions(orvika.evaluate_frame)``.
    """
    _checked_errors(errors)
    if _is_dask_frame(frame):
        # One task a partition; the frame of no rows gives dask the columns.
        return frame.map_partitions(evaluate_frame, errors=errors, threads=threads,
                                    meta=evaluate_frame(frame._meta, errors="mask"))
    if not isinstance(frame, pd.DataFrame):
        raise TypeError(f"evaluate_frame() takes a pandas DataFrame (or a dask one, by partitions), not "
                        f"{type(frame).__module__}.{type(frame).__name__}")
    values = gather_columns(frame, {}, None, "evaluate_frame")
    marked = {name: m for name in RECORD_COLUMNS if (m := missing_marks(values[name])) is not None}
    n = len(frame)
    arrays = []
    for name in RECORD_COLUMNS:
        a, _ = as_float32(name, values[name])
        arrays.append(a.reshape(-1) if a.ndim else a.reshape(1))
    out = compute(arrays, n, thread_count(threads, n), period_decimal=True)
    if errors == "raise":
        def message(i: int) -> str:
            record = {name: a[i if a.shape[0] > 1 else 0] for name, a in zip(RECORD_COLUMNS, arrays)}
            return Evaluation({k: v[i:i + 1] for k, v in out.items()},
                              {k: np.asarray([v]) for k, v in record.items()}, (1,), None,
                              {k: np.broadcast_to(m, (n,))[i:i + 1] for k, m in marked.items()}).message(0)
        error = first_failure(out["status"], (n,), message, frame.index)
        if error is not None:
            raise error
    columns: dict[Any, Any] = {}
    added = RESULT_COLUMNS + ("status",)
    for name in frame.columns:
        if name in added:
            continue  # a frame evaluated before: its results are replaced
        if name == "Z1":
            columns[name] = out["Z1"]
        elif name == "PERIOD" and frame["PERIOD"].dtype == np.float32:
            columns[name] = out["PERIOD_decimal"]
        else:
            columns[name] = _copy_column(frame[name])
    if "Z1" not in columns:
        columns["Z1"] = out["Z1"]
    for name in RESULT_COLUMNS:
        columns[name] = out[name]
    columns["status"] = status_categorical(out["status"])
    return pd.DataFrame(columns, index=frame.index, copy=False)


def _is_dask_frame(frame: Any) -> bool:
    return type(frame).__module__.startswith("dask") and hasattr(frame, "map_partitions")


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

    Every keyword is one of the scenario's values, in the units of
    :func:`orvika.evaluate` (the defaults: strike-slip, rupture from the
    surface, vertical, ``F_VS`` 0, the default ``Z1``). ``periods`` are the
    table's periods to use, in the order given (default: all 24 of
    :data:`orvika.PERIODS`, the codes -1 and -2 first; pass
    ``PERIODS[PERIODS > 0]`` for the spectral periods alone). A period not in
    the table is an error, as in the program.

    Returns the frame of :meth:`orvika.Evaluation.to_frame`, one row per
    period; its ``PERIOD`` is float64 of the table's decimals, so
    ``s[s.PERIOD == 0.2]``, ``isin`` and merges on period work. An array
    for one of the scenario's values is a ValueError naming it and its
    shape: :func:`orvika.evaluate` (or :func:`orvika.evaluate_grid`) takes
    several scenarios.
    """
    p = PERIODS if periods is None else np.asarray(periods)
    if p.ndim != 1:
        raise ValueError(f"periods must be one-dimensional, not of shape {p.shape}")
    scenario = dict(M=M, F_RV=F_RV, F_NM=F_NM, Z_TOR=Z_TOR, DIP=DIP, V_S30=V_S30, F_VS=F_VS, Z1=Z1, R_Rup=R_Rup,
                    R_JB=R_JB, R_x=R_x)
    for name, value in scenario.items():
        # An array would pair its values with the periods one by one, or fail to.
        one_value(name, value, "the spectrum (one scenario over its periods; orvika.evaluate takes arrays)")
    return evaluate(PERIOD=p, M=M, F_RV=F_RV, F_NM=F_NM, Z_TOR=Z_TOR, DIP=DIP, V_S30=V_S30,
                    F_VS=F_VS, Z1=Z1, R_Rup=R_Rup, R_JB=R_JB, R_x=R_x, errors=errors,
                    threads=1).to_frame()
