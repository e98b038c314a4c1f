"""evaluate_grid: the model over the outer product of axes, as an xarray Dataset."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Literal, Optional

import numpy as np
import numpy.typing as npt

from orvika._evaluate import RESULT_COLUMNS, evaluate, period_decimals
from orvika._inputs import RECORD_COLUMNS
from orvika._status import STATUS_NAMES

if TYPE_CHECKING:
    import xarray


_UNITS = {"PERIOD": "s", "M": "magnitude", "F_RV": "flag", "F_NM": "flag", "Z_TOR": "km",
          "DIP": "degrees", "V_S30": "m/s", "F_VS": "flag", "Z1": "m", "R_Rup": "km", "R_JB": "km",
          "R_x": "km", "PSA_Ref": "g", "PSA": "g", "NL0": "1", "Tau": "ln units",
          "Sigma_N0": "ln units", "Total_Sigma": "ln units"}


def evaluate_grid(
    *,
    PERIOD: npt.ArrayLike,
    M: npt.ArrayLike,
    F_RV: npt.ArrayLike = 0.0,
    F_NM: npt.ArrayLike = 0.0,
    Z_TOR: npt.ArrayLike = 0.0,
    DIP: npt.ArrayLike = 90.0,
    V_S30: npt.ArrayLike,
    F_VS: npt.ArrayLike = 0.0,
    Z1: npt.ArrayLike = -999.0,
    R_Rup: npt.ArrayLike,
    R_JB: npt.ArrayLike,
    R_x: npt.ArrayLike,
    errors: Literal["raise", "mask"] = "mask",
    threads: Optional[int] = None,
) -> "xarray.Dataset":
    """The model over the outer product of the axes given, as an xarray Dataset.

    Each keyword (the names and units of :func:`orvika.evaluate`; the
    defaults of :func:`orvika.spectrum`) is a scalar, a one-dimensional
    sequence, which becomes a dimension of that name with its values as the
    coordinate, or an ``xarray.DataArray``, which keeps its own dimensions:
    ``R_JB=xr.DataArray(r, dims="R_Rup")`` ties R_JB to the R_Rup axis. The
    dimensions stand in the record's order (``PERIOD``, ``M``, ...), those of
    DataArrays as xarray broadcasts them.

    Returns a Dataset of the six results (float32, NaN where the status is
    not ok), ``Z1`` as used and ``status`` (uint8 codes of
    :class:`orvika.Status`, whose names its ``flag_meanings`` attribute
    lists), with units as attributes; every input given as one value is an
    attribute of the Dataset, a DataArray input that is not an axis a
    variable (``Z1`` as given is in ``attrs`` when one value; the variable
    ``Z1`` is the one used). A ``PERIOD`` axis holds the float64 of
    the table's decimals, so ``ds.sel(PERIOD=0.2)`` finds it. ``errors``
    defaults to ``"mask"``; see :func:`orvika.evaluate` for it and
    ``threads``.
    """
    import xarray as xr

    given = {"PERIOD": PERIOD, "M": M, "F_RV": F_RV, "F_NM": F_NM, "Z_TOR": Z_TOR, "DIP": DIP,
             "V_S30": V_S30, "F_VS": F_VS, "Z1": Z1, "R_Rup": R_Rup, "R_JB": R_JB, "R_x": R_x}
    axes: dict[str, Any] = {}
    for name in RECORD_COLUMNS:
        value = given[name]
        if isinstance(value, xr.DataArray):
            axes[name] = value
            continue
        a = np.asarray(value)
        if a.ndim > 1:
            raise ValueError(f"{name} has {a.ndim} dimensions: give an axis (1-d) or an xarray.DataArray")
        if a.ndim == 1:
            coordinate = period_decimals(a) if name == "PERIOD" else a
            axes[name] = xr.DataArray(a, dims=name, coords={name: coordinate})
        else:
            axes[name] = xr.DataArray(a)
    broadcast = xr.broadcast(*axes.values())
    template = broadcast[0]
    inputs = {name: b.transpose(*template.dims).values for name, b in zip(axes, broadcast)}
    res = evaluate(**inputs, errors=errors, threads=threads)
    data: dict[str, Any] = {}
    for name in RESULT_COLUMNS + ("Z1",):
        data[name] = xr.DataArray(getattr(res, name), dims=template.dims,
                                  attrs={"units": _UNITS[name]})
    data["status"] = xr.DataArray(
        np.asarray(res.status), dims=template.dims,
        attrs={"flag_values": np.arange(len(STATUS_NAMES), dtype=np.uint8),
               "flag_meanings": " ".join(STATUS_NAMES)})
    coords = {name: c for name, c in template.coords.items()}
    # The inputs that are neither one value nor an axis (a DataArray over
    # others' dimensions) are variables; those of one value are attributes.
    attrs: dict[str, Any] = {}
    for name, b in zip(axes, broadcast):
        given_value = axes[name]
        if given_value.ndim == 0:
            attrs[name] = np.float32(np.asarray(given_value.values, dtype=np.float32)[()])
        elif name not in coords and name != "Z1":
            data[name] = xr.DataArray(np.asarray(given_value.values, dtype=np.float32), dims=given_value.dims,
                                      attrs={"units": _UNITS[name]})
    ds = xr.Dataset(data, coords=coords, attrs=attrs)
    for key in list(ds.coords):
        if str(key) in _UNITS:
            ds[key].attrs["units"] = _UNITS[str(key)]
    return ds
