"""Ruptures, their distances to sites, and ground-motion maps around them.

The distances and every map value come from the library's C++ (the same
code ``orvika-sites`` runs); a map's values are the record step's on each
site's scenario, bit for bit.
"""

from __future__ import annotations

import math
from typing import Literal, NamedTuple, Optional, Sequence

import numpy as np
import numpy.typing as npt

from orvika import _orvika
from orvika._evaluate import _OUTCOME, RESULT_COLUMNS, Status, _as_float32, _thread_count

#: The radius of the sphere that geographic input is projected from (km).
EARTH_RADIUS_KM: float = float(_orvika.earth_radius_km)


class Rupture:
    """A planar rectangular rupture.

    The top edge starts at (``east``, ``north``) km, ``Z_TOR`` km deep, and
    runs ``length`` km along the strike; from the top edge the rupture goes
    ``width`` km down the dip, towards the right of the strike (the hanging
    wall).

    Parameters (keywords only)
    ----------
    east, north
        The first end of the top edge, km in a local plane. Or ``lon``,
        ``lat`` (degrees) for a geographic rupture, whose sites are then given
        by longitude and latitude too.
    strike
        Degrees clockwise from north: the direction of the top edge.
    DIP
        Degrees, 0 to 90 (float32, as a scenario holds it).
    Z_TOR
        Depth of the top edge, km, 0 or more (float32).
    length, width
        Along the strike and down the dip, km, 0 or more.

    Geographic sites go through one local projection: azimuthal equidistant on
    a sphere of :data:`EARTH_RADIUS_KM`, centred on the rupture's first end. A
    site's distance from that point is the great-circle one; between two
    points within 100 km of it the plane's distance is within 5 m of the
    great-circle distance, within 300 km of it within 0.1 km.
    """

    __module__ = "orvika"
    __slots__ = ("east", "north", "lon", "lat", "strike", "DIP", "Z_TOR", "length", "width")

    def __init__(self, *, east: Optional[float] = None, north: Optional[float] = None,
                 lon: Optional[float] = None, lat: Optional[float] = None,
                 strike: float, DIP: float, Z_TOR: float, length: float, width: float) -> None:
        local = east is not None or north is not None
        geographic = lon is not None or lat is not None
        if local == geographic or (local and (east is None or north is None)) or (
                geographic and (lon is None or lat is None)):
            raise TypeError("a Rupture needs east= and north= (km), or lon= and lat= (degrees)")
        self.east = None if east is None else float(east)
        self.north = None if north is None else float(north)
        self.lon = None if lon is None else float(lon)
        self.lat = None if lat is None else float(lat)
        self.strike = float(strike)
        self.DIP = np.float32(DIP)
        self.Z_TOR = np.float32(Z_TOR)
        self.length = float(length)
        self.width = float(width)
        problem = _orvika.rupture_problem(self._local())
        if problem:
            raise ValueError(f"not a rupture: {problem}")

    @property
    def geographic(self) -> bool:
        """True when the rupture and its sites are given by longitude and latitude."""
        return self.lon is not None

    def _local(self) -> tuple:
        """The rupture for the C++: in its own plane when geographic."""
        east = 0.0 if self.geographic else self.east
        north = 0.0 if self.geographic else self.north
        return (east, north, self.strike, float(self.DIP), float(self.Z_TOR), self.length, self.width)

    def __getstate__(self) -> dict:
        return {name: getattr(self, name) for name in self.__slots__}

    def __setstate__(self, state: dict) -> None:
        for name, value in state.items():
            object.__setattr__(self, name, value)

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Rupture):
            return NotImplemented
        return self.__getstate__() == other.__getstate__()

    def __hash__(self) -> int:
        return hash(tuple(self.__getstate__().values()))

    def __repr__(self) -> str:
        where = (f"lon={self.lon!r}, lat={self.lat!r}" if self.geographic
                 else f"east={self.east!r}, north={self.north!r}")
        return (f"orvika.Rupture({where}, strike={self.strike!r}, DIP={float(self.DIP)!r}, "
                f"Z_TOR={float(self.Z_TOR)!r}, length={self.length!r}, width={self.width!r})")


class Distances(NamedTuple):
    """What :func:`rupture_distances` gives: float32 arrays (km) of the sites'
    broadcast shape."""

    R_Rup: np.ndarray  #: the distance to the nearest point of the rupture
    R_JB: np.ndarray  #: the distance to the nearest point of its surface projection
    R_x: np.ndarray  #: across the strike from the top edge's line, + on the hanging wall


def _sites(rupture: Rupture, east, north, lon, lat, what: str) -> tuple[np.ndarray, np.ndarray]:
    """The sites as two float64 arrays of one broadcast shape, in the rupture's plane."""
    if not isinstance(rupture, Rupture):
        raise TypeError(f"{what} needs an orvika.Rupture, not {type(rupture).__name__}")
    if rupture.geographic:
        if east is not None or north is not None or lon is None or lat is None:
            raise TypeError("a geographic rupture's sites are lon= and lat= (degrees), not east and north")
        x, y = np.broadcast_arrays(np.asarray(lon, dtype=np.float64), np.asarray(lat, dtype=np.float64))
        e, n = np.empty(x.size), np.empty(x.size)
        _orvika.local_east_north(rupture.lon, rupture.lat, np.ascontiguousarray(x).reshape(-1),
                                 np.ascontiguousarray(y).reshape(-1), e, n)
        return e.reshape(x.shape), n.reshape(x.shape)
    if lon is not None or lat is not None or east is None or north is None:
        raise TypeError("a rupture given by east and north takes sites east and north (km), not lon and lat")
    return tuple(np.broadcast_arrays(np.asarray(east, dtype=np.float64), np.asarray(north, dtype=np.float64)))


def rupture_distances(rupture: Rupture, east: Optional[npt.ArrayLike] = None,
                      north: Optional[npt.ArrayLike] = None, *, lon: Optional[npt.ArrayLike] = None,
                      lat: Optional[npt.ArrayLike] = None) -> Distances:
    """``R_Rup``, ``R_JB`` and ``R_x`` of sites on the surface around a rupture.

    Parameters
    ----------
    rupture
        An :class:`orvika.Rupture`.
    east, north
        The sites (km, the rupture's plane): scalars or arrays that broadcast
        together. For a geographic rupture, ``lon=`` and ``lat=`` (degrees).

    Returns
    -------
    Distances
        float32 arrays of the broadcast shape, each the double-precision
        distance rounded once; ``R_JB <= R_Rup`` and ``R_Rup >= Z_TOR`` hold for
        them, so :func:`orvika.evaluate` takes them. A NaN site gives NaN.
    """
    e, n = _sites(rupture, east, north, lon, lat, "rupture_distances")
    shape = e.shape
    out = [np.empty(e.size, dtype=np.float32) for _ in range(3)]
    _orvika.rupture_distances(rupture._local(), np.ascontiguousarray(e).reshape(-1),
                              np.ascontiguousarray(n).reshape(-1), *out)
    return Distances(*(a.reshape(shape) for a in out))


def _scalar(name: str, value: npt.ArrayLike) -> np.float32:
    a = _as_float32(name, value)
    if a.ndim != 0:
        raise ValueError(f"{name} is one value for the whole map, not an array of shape {a.shape}")
    return a[()]


def _axis(name: str, value: npt.ArrayLike) -> np.ndarray:
    a = np.asarray(value, dtype=np.float64)
    if a.ndim != 1:
        raise ValueError(f"{name} must be a one-dimensional axis, not of shape {a.shape}")
    return np.ascontiguousarray(a)


_UNITS = {"R_Rup": "km", "R_JB": "km", "R_x": "km", "PSA_Ref": "g", "PSA": "g", "NL0": "1",
          "Tau": "1", "Sigma_N0": "1", "Total_Sigma": "1", "Z1": "m"}
_LONG_NAMES = {
    "R_Rup": "distance to the rupture", "R_JB": "distance to the rupture's surface projection",
    "R_x": "distance across the strike, + on the hanging wall",
    "PSA_Ref": "median pseudo-spectral acceleration on reference rock",
    "PSA": "median pseudo-spectral acceleration at the site",
    "NL0": "slope of the nonlinear site response", "Tau": "between-event standard deviation of ln PSA",
    "Sigma_N0": "within-event standard deviation of ln PSA",
    "Total_Sigma": "total standard deviation of ln PSA", "Z1": "depth to 1.0 km/s used",
}


def ground_motion_map(
    rupture: Rupture,
    east: Optional[npt.ArrayLike] = None,
    north: Optional[npt.ArrayLike] = None,
    *,
    lon: Optional[npt.ArrayLike] = None,
    lat: Optional[npt.ArrayLike] = None,
    PERIOD: float,
    M: float,
    F_RV: float,
    F_NM: float,
    V_S30: npt.ArrayLike,
    F_VS: float,
    Z1: float = -999.0,
    quantiles: Sequence[float] = (),
    exceedance: Sequence[float] = (),
    errors: Literal["raise", "mask"] = "raise",
    threads: Optional[int] = None,
    chunks: Optional[int | tuple[int, int]] = None,
):
    """The model at one period over the grid of ``north`` x ``east`` around a rupture.

    Each site's scenario is the map's ``PERIOD``, ``M``, ``F_RV``, ``F_NM``,
    ``F_VS`` and ``Z1``, the rupture's ``Z_TOR`` and ``DIP``, its ``V_S30``
    and its distances (:func:`rupture_distances`); its values are the record
    step's on that scenario, the bits :func:`orvika.evaluate` gives.

    Parameters
    ----------
    rupture
        An :class:`orvika.Rupture`.
    east, north
        One-dimensional axes (km). For a geographic rupture ``lon=`` and
        ``lat=`` (degrees) instead, and the map's dimensions are ``lat`` and
        ``lon``.
    PERIOD, M, F_RV, F_NM, F_VS, Z1
        One value each for the whole map (float32 as the program holds them).
    V_S30
        m/s: one value, or an array of shape (north, east).
    quantiles
        Probabilities p in (0, 1): the variable ``PSA_quantile`` (dims
        quantile, north, east) holds the motion exceeded with probability
        1 - p, ``PSA x exp(z_p x Total_Sigma)``.
    exceedance
        Levels (g): ``exceedance_probability`` (dims level, north, east) holds
        P(PSA > level) under the log-normal spread.
    errors
        ``"raise"`` (default): a ValueError for the first site (in C order)
        whose status is not ok, with the program's message. ``"mask"``: NaN
        there, and ``status`` says why.
    threads
        Threads for the work (the GIL is released); ``None`` chooses by the
        map's size, ``-1`` every CPU. The bits do not depend on it.
    chunks
        Tiles of (north, east) sites, or one number for both: the variables
        are then dask arrays, one task per tile, each tile's values the very
        bits of the whole map's.

    Returns
    -------
    xarray.Dataset
        Coordinates ``north`` and ``east`` (or ``lat`` and ``lon``); float32
        variables ``R_Rup``, ``R_JB``, ``R_x`` (km), the six results
        ``PSA_Ref`` ... ``Total_Sigma``, ``Z1`` (m, as used), ``status``
        (uint8, :class:`orvika.Status`), and those asked for above. Each
        variable has ``units``; the map's scenario and rupture are in the
        Dataset's ``attrs``.
    """
    import xarray as xr

    if errors not in ("raise", "mask"):
        raise ValueError(f'errors must be "raise" or "mask", not {errors!r}')
    if not isinstance(rupture, Rupture):
        raise TypeError(f"ground_motion_map needs an orvika.Rupture, not {type(rupture).__name__}")
    if rupture.geographic:
        if east is not None or north is not None or lon is None or lat is None:
            raise TypeError("a geographic rupture's map takes lon= and lat= axes (degrees)")
        names, x_axis, y_axis = ("lat", "lon"), _axis("lon", lon), _axis("lat", lat)
    else:
        if lon is not None or lat is not None or east is None or north is None:
            raise TypeError("a rupture given by east and north maps over east and north axes (km)")
        names, x_axis, y_axis = ("north", "east"), _axis("east", east), _axis("north", north)
    scenario = tuple(_scalar(name, value) for name, value in
                     (("PERIOD", PERIOD), ("M", M), ("F_RV", F_RV), ("F_NM", F_NM), ("F_VS", F_VS), ("Z1", Z1)))
    shape = (y_axis.size, x_axis.size)
    velocity = _as_float32("V_S30", V_S30)
    if velocity.ndim != 0:
        velocity = np.broadcast_to(velocity, shape)
    probabilities = [float(p) for p in quantiles]
    levels = [np.float32(level) for level in exceedance]

    if chunks is None:
        values = _map_values(rupture, x_axis, y_axis, scenario, velocity, probabilities, levels, threads)
    else:
        values = _tiled_values(rupture, x_axis, y_axis, scenario, velocity, probabilities, levels, chunks)

    if errors == "raise" and chunks is None:
        _raise_first(values, rupture, x_axis, y_axis, scenario, velocity, names)
    coords = {names[0]: (names[0], y_axis, {"units": "degrees" if rupture.geographic else "km"}),
              names[1]: (names[1], x_axis, {"units": "degrees" if rupture.geographic else "km"})}
    data = {}
    for name in ("R_Rup", "R_JB", "R_x") + RESULT_COLUMNS + ("Z1", "status"):
        attrs = {"units": _UNITS[name], "long_name": _LONG_NAMES[name]} if name in _UNITS else {
            "long_name": "status of the scenario", "flag_meanings": " ".join(s.name for s in Status)}
        data[name] = (names, values[name], attrs)
    if probabilities:
        coords["quantile"] = ("quantile", np.array(probabilities))
        data["PSA_quantile"] = (("quantile",) + names, values["PSA_quantile"],
                                {"units": "g", "long_name": "PSA exceeded with probability 1 - quantile"})
    if levels:
        coords["level"] = ("level", np.array(levels, dtype=np.float32), {"units": "g"})
        data["exceedance_probability"] = (("level",) + names, values["exceedance_probability"],
                                          {"units": "1", "long_name": "probability that PSA exceeds level"})
    attrs = {"PERIOD": scenario[0], "M": scenario[1], "F_RV": scenario[2], "F_NM": scenario[3],
             "F_VS": scenario[4], "Z1": scenario[5], "rupture": repr(rupture)}
    if velocity.ndim == 0:
        attrs["V_S30"] = velocity[()]
    return xr.Dataset(data, coords=coords, attrs=attrs)


def _map_values(rupture: Rupture, x_axis: np.ndarray, y_axis: np.ndarray, scenario: tuple,
                velocity: np.ndarray, probabilities: list, levels: list,
                threads: Optional[int]) -> dict[str, np.ndarray]:
    """Every variable of the map as numpy arrays, in this process."""
    shape = (y_axis.size, x_axis.size)
    n = shape[0] * shape[1]
    distances = [np.empty(n, dtype=np.float32) for _ in range(3)]
    outcomes = np.empty(n, dtype=_OUTCOME)
    V_S30 = np.ascontiguousarray(velocity.reshape(-1) if velocity.ndim else velocity.reshape(1))
    if rupture.geographic:
        lon, lat = np.meshgrid(x_axis, y_axis)
        e, nn = np.empty(n), np.empty(n)
        _orvika.local_east_north(rupture.lon, rupture.lat, lon.reshape(-1), lat.reshape(-1), e, nn)
        _orvika.motion_map(rupture._local(), scenario, e, nn, False, V_S30, *distances, outcomes,
                           _thread_count(threads, n))
    else:
        _orvika.motion_map(rupture._local(), scenario, x_axis, y_axis, True, V_S30, *distances, outcomes,
                           _thread_count(threads, n))
    values = {name: a.reshape(shape) for name, a in zip(("R_Rup", "R_JB", "R_x"), distances)}
    for name in RESULT_COLUMNS + ("Z1", "status"):
        values[name] = np.ascontiguousarray(outcomes[name]).reshape(shape)
    if probabilities:
        q = np.empty((len(probabilities), n), dtype=np.float32)
        for k, p in enumerate(probabilities):
            _orvika.quantile_map(outcomes, p, q[k])
        values["PSA_quantile"] = q.reshape((len(probabilities),) + shape)
    if levels:
        e = np.empty((len(levels), n), dtype=np.float32)
        for k, level in enumerate(levels):
            _orvika.exceedance_map(outcomes, float(level), e[k])
        values["exceedance_probability"] = e.reshape((len(levels),) + shape)
    values["_outcomes"] = outcomes
    return values


def _tile(rupture: Rupture, x_axis: np.ndarray, y_axis: np.ndarray, scenario: tuple,
          velocity: np.ndarray, probabilities: list, levels: list) -> dict[str, np.ndarray]:
    """One tile's variables, on one thread (the workers are the parallelism)."""
    values = _map_values(rupture, x_axis, y_axis, scenario, velocity, probabilities, levels, 1)
    del values["_outcomes"]
    return values


def _tiled_values(rupture: Rupture, x_axis: np.ndarray, y_axis: np.ndarray, scenario: tuple,
                  velocity: np.ndarray, probabilities: list, levels: list,
                  chunks: int | tuple[int, int]) -> dict:
    """Every variable as a dask array of tiles, one task each."""
    import dask
    import dask.array as da

    rows, columns = (chunks, chunks) if isinstance(chunks, (int, np.integer)) else chunks
    if int(rows) < 1 or int(columns) < 1:
        raise ValueError(f"chunks must be 1 or more sites, not {chunks!r}")
    row_starts = range(0, y_axis.size, int(rows)) if y_axis.size else [0]
    column_starts = range(0, x_axis.size, int(columns)) if x_axis.size else [0]
    names = ("R_Rup", "R_JB", "R_x") + RESULT_COLUMNS + ("Z1", "status")
    extra = (["PSA_quantile"] if probabilities else []) + (["exceedance_probability"] if levels else [])
    blocks: dict[str, list] = {name: [] for name in names + tuple(extra)}
    for j in row_starts:
        ys = y_axis[j:j + int(rows)]
        row: dict[str, list] = {name: [] for name in blocks}
        for i in column_starts:
            xs = x_axis[i:i + int(columns)]
            v = velocity if velocity.ndim == 0 else np.ascontiguousarray(velocity[j:j + ys.size, i:i + xs.size])
            tile = dask.delayed(_tile, pure=True)(rupture, xs, ys, scenario, v, probabilities, levels)
            for name in names:
                dtype = np.uint8 if name == "status" else np.float32
                row[name].append(da.from_delayed(tile[name], (ys.size, xs.size), dtype=dtype))
            if probabilities:
                row["PSA_quantile"].append(da.from_delayed(tile["PSA_quantile"],
                                                           (len(probabilities), ys.size, xs.size), np.float32))
            if levels:
                row["exceedance_probability"].append(da.from_delayed(tile["exceedance_probability"],
                                                                     (len(levels), ys.size, xs.size), np.float32))
        for name in blocks:
            blocks[name].append(row[name])
    return {name: da.block(rows_of) for name, rows_of in blocks.items()}


def _raise_first(values: dict, rupture: Rupture, x_axis: np.ndarray, y_axis: np.ndarray, scenario: tuple,
                 velocity: np.ndarray, names: tuple[str, str]) -> None:
    """The ValueError of errors="raise" for the first site whose status is not ok."""
    status = values["status"].reshape(-1)
    if status.size == 0:
        return
    first = int(np.argmax(status != 0))
    if status[first] == 0:
        return
    j, i = divmod(first, x_axis.size)
    o = values["_outcomes"][first]
    v = velocity[()] if velocity.ndim == 0 else velocity[j, i]
    PERIOD, M, F_RV, F_NM, F_VS, Z1 = scenario
    record = np.array([PERIOD, M, F_RV, F_NM, rupture.Z_TOR, rupture.DIP, v, F_VS, Z1,
                       values["R_Rup"][j, i], values["R_JB"][j, i], values["R_x"][j, i]], dtype=np.float32)
    message = _orvika.scenario_message(record, int(o["status"]), int(o["cosh_step"]), float(o["cosh_argument"]))
    error = ValueError(f"site ({names[0]}={y_axis[j]!r}, {names[1]}={x_axis[i]!r}): {message}")
    error.index = (j, i)  # type: ignore[attr-defined]
    error.status = Status(int(status[first]))  # type: ignore[attr-defined]
    raise error
