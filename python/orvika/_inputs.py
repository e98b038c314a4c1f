"""The scenario's values as the model takes them: by the columns' names, as
float32, missing values as NaN."""

from __future__ import annotations

import warnings
from collections.abc import Mapping
from typing import Any, Optional

import numpy as np
import pandas as pd

from orvika import _orvika

#: The 12 values of a scenario record, in the order they stand in a scenario file.
RECORD_COLUMNS: tuple[str, ...] = tuple(_orvika.record_fields)

#: What evaluate takes when Z1 is not given: the default depth.
Z1_DEFAULT = -999.0

#: The values every function takes when they are not given: strike-slip
#: (F_RV and F_NM 0), a rupture from the surface (Z_TOR 0 km), vertical (DIP
#: 90 degrees), F_VS 0 and the default Z1. PERIOD, M, V_S30 and the three
#: distances have no default.
DEFAULTS: dict[str, float] = {"F_RV": 0.0, "F_NM": 0.0, "Z_TOR": 0.0, "DIP": 90.0, "F_VS": 0.0,
                              "Z1": Z1_DEFAULT}

_FOLDED = {name.casefold(): name for name in RECORD_COLUMNS}


def gather_columns(scenarios: Any, given: dict[str, Any], period: Any,
                   function: str) -> dict[str, Any]:
    """The 12 record values by name, from a mapping or DataFrame and the
    keywords (a keyword given beside the mapping wins); ``period`` is the old
    spelling of ``PERIOD``. A TypeError names what is missing or misspelt."""
    values: dict[str, Any] = {}
    if scenarios is not None:
        if not isinstance(scenarios, (Mapping, pd.DataFrame, pd.Series)):
            raise TypeError(
                f"{function}() takes its values by keyword ({', '.join(RECORD_COLUMNS)}) "
                f"or one mapping, DataFrame or Series of them, not {type(scenarios).__name__}")
        keys = list(scenarios.keys())
        for key in keys:
            if isinstance(key, str) and key in RECORD_COLUMNS:
                values[key] = scenarios[key]
            elif isinstance(key, str) and key.casefold() in _FOLDED:
                # Taken for an unrelated column it would be lost without a
                # word: "z1" would leave Z1 at its default.
                raise KeyError(f"{function}(): the column {key!r} would be "
                               f"{_FOLDED[key.casefold()]!r}; the names are {', '.join(RECORD_COLUMNS)}")
    for name, value in given.items():
        if value is not None:
            values[name] = value
    if period is not None:
        warnings.warn(f"{function}(period=...) is deprecated: the keyword is PERIOD, as the column",
                      FutureWarning, stacklevel=3)
        if given.get("PERIOD") is not None:
            raise TypeError(f"{function}() got both PERIOD and period")
        values["PERIOD"] = period
    for name, default in DEFAULTS.items():
        values.setdefault(name, default)
    missing = [name for name in RECORD_COLUMNS if name not in values]
    if missing:
        raise TypeError(f"{function}() is missing the values {', '.join(missing)}")
    return values


def common_index(values: dict[str, Any]) -> Optional[pd.Index]:
    """The index of the Series among the values, where they share one."""
    index: Optional[pd.Index] = None
    for name, value in values.items():
        if isinstance(value, pd.Series):
            if index is None:
                index = value.index
            elif not value.index.equals(index):
                raise ValueError(f"{name} is a Series with another index than the others: "
                                 "align them first (the rows would not be the same scenarios)")
    return index


def broadcast_shape(function: str, shapes: dict[str, tuple[int, ...]]) -> tuple[int, ...]:
    """The shape the inputs broadcast to; where they do not, a ValueError
    naming the first input that does not fit the ones before it, and theirs."""
    shape: tuple[int, ...] = ()
    before: list[str] = []
    for name, s in shapes.items():
        try:
            shape = np.broadcast_shapes(shape, s)
        except ValueError:
            raise ValueError(f"{function}(): {name} of shape {s} does not broadcast with {' and '.join(before)} "
                             "(numpy's rules: from the last axis, each length the same or 1)") from None
        if s:
            before.append(f"{name} of shape {s}")
    return shape


def one_value(name: str, value: Any, whole: str) -> np.float32:
    """``value`` as one float32, or a ValueError naming it and its shape."""
    a, _ = as_float32(name, value)
    if a.ndim != 0:
        raise ValueError(f"{name} is one value for {whole}, not an array of shape {a.shape}")
    return np.float32(a[()])


def _nan_float32(shape: tuple[int, ...]) -> np.ndarray:
    return np.full(shape, np.nan, dtype=np.float32)


#: The largest float32 (the program's reader refuses a value beyond it).
FLOAT32_MAX = float(np.finfo(np.float32).max)


def _missing_mark(v: Any) -> bool:
    return v is None or v is pd.NA or v is np.ma.masked or v is pd.NaT


def missing_marks(value: Any) -> Optional[np.ndarray]:
    """Where ``value`` marks a missing value other than by a NaN (a masked
    element, ``pd.NA``, ``None``), as a bool array of its own shape; None
    where it marks none. A message calls those values missing, not NaN."""
    if _missing_mark(value):
        return np.ones((), dtype=bool)
    if isinstance(value, np.ma.MaskedArray):
        mask = np.ma.getmaskarray(value)
    elif isinstance(value, (pd.Series, pd.Index, pd.api.extensions.ExtensionArray)):
        array = value.array if isinstance(value, (pd.Series, pd.Index)) else value
        if not isinstance(array, pd.api.extensions.ExtensionArray) or isinstance(array, pd.arrays.PandasArray):
            return missing_marks(np.asarray(array))
        mask = np.asarray(array.isna(), dtype=bool)
    elif isinstance(value, (list, tuple)) or (isinstance(value, np.ndarray) and value.dtype == object):
        objects = np.asarray(value, dtype=object)
        mask = np.frompyfunc(_missing_mark, 1, 1)(objects).astype(bool) if objects.size else np.zeros(0, bool)
    else:
        return None
    return mask if mask.any() else None


def _from_objects(name: str, a: np.ndarray) -> np.ndarray:
    """An object array of real numbers and missing marks (None, pd.NA, a
    masked element, NaN) as float32, each number cast once."""
    out = np.empty(a.shape, dtype=np.float32)
    flat = out.reshape(-1)
    for k, v in enumerate(a.reshape(-1)):
        if _missing_mark(v):
            flat[k] = np.nan
        elif isinstance(v, (int, float, np.integer, np.floating)):  # bool is an int
            flat[k] = _checked_cast(name, np.asarray(v), a.shape, k)[()]
        else:
            where = f"[{np.unravel_index(k, a.shape) if a.ndim > 1 else k}]" if a.ndim else ""
            raise TypeError(f"{name}{where} must be a real number, not {type(v).__name__} {v!r}")
    return out


def _checked_cast(name: str, a: np.ndarray, shape: Optional[tuple[int, ...]] = None,
                  flat_index: Optional[int] = None) -> np.ndarray:
    """``a`` as float32 by one cast; a finite value beyond float32's range is
    a ValueError naming the input and its index, not an infinity."""
    with np.errstate(over="ignore", invalid="ignore"):
        out = a.astype(np.float32)
    if a.dtype.kind == "f" and a.dtype.itemsize > 4 or a.dtype == object:
        inf = np.isinf(out)
        if inf.any():
            beyond = inf & np.isfinite(a.astype(np.float64))
            if beyond.any():
                k = int(np.flatnonzero(beyond.reshape(-1))[0])
                if flat_index is not None:
                    k, a_shape = flat_index, shape or ()
                else:
                    a_shape = a.shape
                where = ""
                if a_shape:
                    where = f"[{k if len(a_shape) == 1 else tuple(int(i) for i in np.unravel_index(k, a_shape))}]"
                value = a.reshape(-1)[0 if flat_index is not None else k]
                raise ValueError(f"{name}{where} = {value!r} lies beyond float32's range (largest "
                                 f"{FLOAT32_MAX:.8g}), which the model's inputs are held in")
    return out


def _warn_if_lazy(name: str, value: Any) -> None:
    if hasattr(value, "compute") and hasattr(value, "dask"):
        warnings.warn(f"{name} is a dask collection: it is computed here, whole, before the model runs. For "
                      "lazy work, run evaluate_frame on a dask DataFrame (by partitions) or "
                      "dask.array.map_blocks, or give ground_motion_map chunks=.", UserWarning, stacklevel=4)


def as_float32(name: str, value: Any) -> tuple[np.ndarray, bool]:
    """``value`` as a float32 array, unbroadcast, missing values (NaN, masked
    elements, ``pd.NA``, ``None`` in an object array) as NaN; and whether the
    array is a new one (not the caller's memory). A TypeError unless real
    numbers; a ValueError, naming the input and index, for a finite value
    beyond float32's range. A dask collection is computed, with a warning."""
    if _missing_mark(value):
        return _nan_float32(()), True
    _warn_if_lazy(name, value)
    if isinstance(value, (pd.Series, pd.Index)):
        value = value.array
    if isinstance(value, pd.api.extensions.ExtensionArray):
        kind = getattr(value.dtype, "kind", "O")
        if isinstance(value, pd.arrays.PandasArray):
            value = value.to_numpy()
        elif kind in "biuf":
            # Nullable Int64, Float64, boolean: one cast of the values, NA as NaN.
            if kind == "f":
                return _checked_cast(name, np.asarray(value.to_numpy(dtype=np.float64, na_value=np.nan))), True
            return np.asarray(value.to_numpy(dtype=np.float32, na_value=np.nan)), True
        else:
            raise TypeError(f"{name} must be real numbers, not {value.dtype}")
    if isinstance(value, np.ma.MaskedArray):
        data = np.asarray(value.data)
        if data.dtype.kind not in "biuf":
            raise TypeError(f"{name} must be real numbers, not {data.dtype}")
        mask = np.ma.getmaskarray(value)
        out = _checked_cast(name, np.where(mask, 0, data) if data.dtype.kind == "f" else data)  # a copy
        out[mask] = np.nan
        return out, True
    a = np.asarray(value)
    if a.dtype == object:
        return _from_objects(name, a), True
    if a.dtype.kind not in "biuf":
        raise TypeError(f"{name} must be real numbers, not {a.dtype}")
    # One cast, round to nearest: float64 and int64 go straight to float32,
    # never through another precision.
    if a.dtype == np.float32:
        return a, a is not value and not isinstance(value, np.ndarray)
    return _checked_cast(name, a), True
