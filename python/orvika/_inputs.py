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
    values.setdefault("Z1", Z1_DEFAULT)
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


def _nan_float32(shape: tuple[int, ...]) -> np.ndarray:
    return np.full(shape, np.nan, dtype=np.float32)


def as_float32(name: str, value: Any) -> tuple[np.ndarray, bool]:
    """``value`` as a float32 array, unbroadcast, missing values (NaN, masked
    elements, ``pd.NA``) as NaN; and whether the array is a new one (not the
    caller's memory). A TypeError unless real numbers."""
    if value is pd.NA or value is np.ma.masked:
        return _nan_float32(()), True
    if isinstance(value, (pd.Series, pd.Index)):
        value = value.array
    if isinstance(value, pd.api.extensions.ExtensionArray):
        kind = getattr(value.dtype, "kind", "O")
        if isinstance(value, pd.arrays.PandasArray):
            value = value.to_numpy()
        elif kind in "biuf":
            # Nullable Int64, Float64, boolean: one cast of the values, NA as NaN.
            return np.asarray(value.to_numpy(dtype=np.float32, na_value=np.nan)), True
        else:
            raise TypeError(f"{name} must be real numbers, not {value.dtype}")
    if isinstance(value, np.ma.MaskedArray):
        data = np.asarray(value.data)
        if data.dtype.kind not in "biuf":
            raise TypeError(f"{name} must be real numbers, not {data.dtype}")
        out = data.astype(np.float32)  # a copy, always
        out[np.ma.getmaskarray(value)] = np.nan
        return out, True
    a = np.asarray(value)
    if a.dtype.kind not in "biuf":
        raise TypeError(f"{name} must be real numbers, not {a.dtype}")
    # One cast, round to nearest: float64 and int64 go straight to float32,
    # never through another precision.
    if a.dtype == np.float32:
        return a, a is not value and not isinstance(value, np.ndarray)
    return a.astype(np.float32), True
