"""Ruptures, their distances to sites, and ground-motion maps around them.

The distances and every map value come from the library's C++ (the same
code ``orvika-sites`` runs); a map's values are the record step's on each
site's scenario, bit for bit.
"""

from __future__ import annotations

from typing import Any, Literal, NamedTuple, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

from orvika import _orvika
from orvika._evaluate import RESULT_COLUMNS, evaluate
from orvika._grid import _UNITS as _GRID_UNITS
from orvika._inputs import as_float32
from orvika._status import STATUS_NAMES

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
        assert rupture.lon is not None and rupture.lat is not None  # a geographic rupture has both
        _orvika.local_east_north(rupture.lon, rupture.lat, np.ascontiguousarray(x).reshape(-1),
                                 np.ascontiguousarray(y).reshape(-1), e, n)
        return e.reshape(x.shape), n.reshape(x.shape)
    if lon is not None or lat is not None or east is None or north is None:
        raise TypeError("a rupture given by east and north takes sites east and north (km), not lon and lat")
    e, n = np.broadcast_arrays(np.asarray(east, dtype=np.float64), np.asarray(north, dtype=np.float64))
    return e, n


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
    a, _ = as_float32(name, value)
    if a.ndim != 0:
        raise ValueError(f"{name} is one value for the whole map, not an array of shape {a.shape}")
    return np.float32(a[()])


def _axis(name: str, value: npt.ArrayLike) -> np.ndarray:
    a = np.asarray(value, dtype=np.float64)
    if a.ndim != 1:
        raise ValueError(f"{name} must be a one-dimensional axis, not of shape {a.shape}")
    return np.ascontiguousarray(a)


_UNITS = {**_GRID_UNITS, "quantile": "1", "exceedance_probability": "1"}
_DISTANCES = ("R_Rup", "R_JB", "R_x")


def ground_motion_map(
    rupture: Rupture,
    east: Optional[npt.ArrayLike] = None,
    north: Optional[npt.ArrayLike] = None,
    *,
    lon: Optional[npt.ArrayLike] = None,
    lat: Optional[npt.ArrayLike] = None,
    PERIOD: float,
    M: float,
    F_RV: float = 0.0,
    F_NM: float = 0.0,
    V_S30: npt.ArrayLike,
    F_VS: float = 0.0,
    Z1: float = -999.0,
    quantiles: Sequence[float] = (),
    exceedance: Sequence[float] = (),
    errors: Literal["raise", "mask"] = "mask",
    threads: Optional[int] = None,
    chunks: Optional[Union[int, tuple[int, int]]] = None,
) -> Any:
    """The model at one period over the grid of ``north`` x ``east`` around a rupture.

    Each site's scenario is the map's ``PERIOD``, ``M``, ``F_RV``, ``F_NM``,
    ``F_VS`` and ``Z1``, the rupture's ``Z_TOR`` and ``DIP``, the site's
    ``V_S30`` and its distances (:func:`rupture_distances`); its values are
    :func:`orvika.evaluate`'s on that scenario, the record step's bits.

    Parameters
    ----------
    rupture
        An :class:`orvika.Rupture`.
    east, north : km
        One-dimensional axes. For a geographic rupture ``lon=`` and ``lat=``
        (degrees) instead, and the map's dimensions are ``lat`` and ``lon``.
    PERIOD, M, F_RV, F_NM, F_VS, Z1
        One value each for the whole map, named and defaulted as in
        :func:`orvika.evaluate_grid`.
    V_S30 : m/s
        One value, or an array that broadcasts to (north, east).
    quantiles
        Probabilities p in (0, 1): ``PSA_quantile`` (dims ``quantile``,
        north, east) holds the motion not exceeded with probability p,
        as :meth:`orvika.Evaluation.quantile` gives it.
    exceedance : g
        Levels: ``exceedance_probability`` (dims ``level``, north, east) holds
        P(PSA > level), as :meth:`orvika.Evaluation.exceedance` gives it.
    errors
        As for :func:`orvika.evaluate_grid`: ``"mask"`` (default) gives NaN
        and the status where a site's scenario is not taken; ``"raise"`` a
        ValueError naming the first such site and the program's words.
    threads
        As for :func:`orvika.evaluate`. The bits do not depend on it.
    chunks
        Tiles of (north, east) sites, or one number for both: the variables
        are then dask arrays, one task per tile (``.compute()`` on a cluster),
        each tile's values the very bits of the whole map's; ``errors`` is
        then ``"mask"``.

    Returns
    -------
    xarray.Dataset
        Coordinates ``north`` and ``east`` (or ``lat`` and ``lon``); float32
        ``R_Rup``, ``R_JB``, ``R_x``, the six results, ``Z1`` as used and
        ``status`` (uint8 codes of :class:`orvika.Status`, named in its
        ``flag_meanings``), and those asked for above, each with its
        ``units``; the map's scenario and rupture in ``attrs``.
    """
    import xarray as xr

    if errors not in ("raise", "mask"):
        raise ValueError(f'errors must be "raise" or "mask", not {errors!r}')
    if not isinstance(rupture, Rupture):
        raise TypeError(f"ground_motion_map needs an orvika.Rupture, not {type(rupture).__name__}")
    if rupture.geographic:
        if east is not None or north is not None or lon is None or lat is None:
            raise TypeError("a geographic rupture's map takes lon= and lat= axes (degrees)")
        dims, x_axis, y_axis = ("lat", "lon"), _axis("lon", lon), _axis("lat", lat)
    else:
        if lon is not None or lat is not None or east is None or north is None:
            raise TypeError("a rupture given by east and north maps over east and north axes (km)")
        dims, x_axis, y_axis = ("north", "east"), _axis("east", east), _axis("north", north)
    scenario = {name: _scalar(name, value) for name, value in
                (("PERIOD", PERIOD), ("M", M), ("F_RV", F_RV), ("F_NM", F_NM), ("F_VS", F_VS), ("Z1", Z1))}
    shape = (y_axis.size, x_axis.size)
    velocity, _ = as_float32("V_S30", V_S30)
    velocity = velocity if velocity.ndim == 0 else np.broadcast_to(velocity, shape)
    probabilities = np.array([float(p) for p in quantiles], dtype=np.float64)
    levels = np.array([float(level) for level in exceedance], dtype=np.float32)

    if chunks is None:
        values = _map_values(rupture, x_axis, y_axis, scenario, velocity, probabilities, levels, errors,
                             threads, dims)
    else:
        values = _tiled_values(rupture, x_axis, y_axis, scenario, velocity, probabilities, levels, chunks)

    unit = "degrees" if rupture.geographic else "km"
    coords: dict[str, Any] = {dims[0]: (dims[0], y_axis, {"units": unit}),
                              dims[1]: (dims[1], x_axis, {"units": unit})}
    data: dict[str, Any] = {}
    for name in _DISTANCES + RESULT_COLUMNS + ("Z1",):
        data[name] = (dims, values[name], {"units": _UNITS[name]})
    data["status"] = (dims, values["status"], {"flag_values": np.arange(len(STATUS_NAMES), dtype=np.uint8),
                                               "flag_meanings": " ".join(STATUS_NAMES)})
    if probabilities.size:
        coords["quantile"] = ("quantile", probabilities)
        data["PSA_quantile"] = (("quantile",) + dims, values["PSA_quantile"], {"units": "g"})
    if levels.size:
        coords["level"] = ("level", levels, {"units": "g"})
        data["exceedance_probability"] = (("level",) + dims, values["exceedance_probability"], {"units": "1"})
    attrs: dict[str, Any] = {**scenario, "Z_TOR": rupture.Z_TOR, "DIP": rupture.DIP, "rupture": repr(rupture)}
    if velocity.ndim == 0:
        attrs["V_S30"] = velocity[()]
    return xr.Dataset(data, coords=coords, attrs=attrs)


def _map_values(rupture: Rupture, x_axis: np.ndarray, y_axis: np.ndarray, scenario: dict,
                velocity: np.ndarray, probabilities: np.ndarray, levels: np.ndarray,
                errors: Literal["raise", "mask"],
                threads: Optional[int], dims: tuple[str, str]) -> dict[str, np.ndarray]:
    """Every variable of the map as numpy arrays, in this process."""
    if rupture.geographic:
        sites = np.meshgrid(x_axis, y_axis)
        distances = rupture_distances(rupture, lon=sites[0], lat=sites[1])
    else:
        distances = rupture_distances(rupture, *np.meshgrid(x_axis, y_axis))
    try:
        res = evaluate(**scenario, Z_TOR=rupture.Z_TOR, DIP=rupture.DIP, V_S30=velocity,
                       R_Rup=distances.R_Rup, R_JB=distances.R_JB, R_x=distances.R_x,
                       errors=errors, threads=threads)
    except ValueError as error:
        j, i = getattr(error, "index", (0, 0))
        words = str(error).split(": ", 1)[-1]
        raise ValueError(f"site ({dims[0]}={y_axis[j]!r}, {dims[1]}={x_axis[i]!r}): {words}") from error
    values = {name: getattr(distances, name) for name in _DISTANCES}
    for name in RESULT_COLUMNS + ("Z1",):
        values[name] = getattr(res, name)
    values["status"] = np.asarray(res.status).view(np.ndarray)
    if probabilities.size:
        values["PSA_quantile"] = res.quantile(probabilities[:, None, None])
    if levels.size:
        values["exceedance_probability"] = res.exceedance(levels[:, None, None])
    return values


def _tile(rupture: Rupture, x_axis: np.ndarray, y_axis: np.ndarray, scenario: dict, velocity: np.ndarray,
          probabilities: np.ndarray, levels: np.ndarray) -> dict[str, np.ndarray]:
    """One tile's variables, on one thread (the workers are the parallelism)."""
    return _map_values(rupture, x_axis, y_axis, scenario, velocity, probabilities, levels, "mask", 1,
                       ("north", "east"))


def _tiled_values(rupture: Rupture, x_axis: np.ndarray, y_axis: np.ndarray, scenario: dict,
                  velocity: np.ndarray, probabilities: np.ndarray, levels: np.ndarray,
                  chunks: Union[int, tuple[int, int]]) -> dict[str, Any]:
    """Every variable as a dask array of tiles, one task each."""
    import dask
    import dask.array as da

    rows, columns = (chunks, chunks) if isinstance(chunks, (int, np.integer)) else chunks
    rows, columns = int(rows), int(columns)
    if rows < 1 or columns < 1:
        raise ValueError(f"chunks must be 1 or more sites, not {chunks!r}")
    names = _DISTANCES + RESULT_COLUMNS + ("Z1", "status")
    layers: dict[str, tuple[int, ...]] = {name: () for name in names}
    if probabilities.size:
        layers["PSA_quantile"] = (probabilities.size,)
    if levels.size:
        layers["exceedance_probability"] = (levels.size,)
    blocks: dict[str, list] = {name: [] for name in layers}
    for j in range(0, max(y_axis.size, 1), rows):
        ys = y_axis[j:j + rows]
        row: dict[str, list] = {name: [] for name in layers}
        for i in range(0, max(x_axis.size, 1), columns):
            xs = x_axis[i:i + columns]
            v = velocity if velocity.ndim == 0 else np.ascontiguousarray(velocity[j:j + ys.size, i:i + xs.size])
            tile = dask.delayed(_tile, pure=True)(rupture, xs, ys, scenario, v, probabilities, levels)
            for name, lead in layers.items():
                dtype = np.uint8 if name == "status" else np.float32
                row[name].append(da.from_delayed(tile[name], lead + (ys.size, xs.size), dtype=dtype))
        for name in layers:
            blocks[name].append(row[name])
    return {name: da.block(rows_of) for name, rows_of in blocks.items()}
