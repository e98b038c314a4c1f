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
from orvika._evaluate import RESULT_COLUMNS, evaluate, period_decimals
from orvika._grid import _UNITS as _GRID_UNITS
from orvika._inputs import as_float32, one_value
from orvika._status import STATUS_NAMES
from orvika.sites import Interpolation, Sites, axis_from_values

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
    return one_value(name, value, "the whole map")


def _periods(value: npt.ArrayLike) -> np.ndarray:
    a, _ = as_float32("PERIOD", value)
    if a.ndim > 1:
        raise ValueError(f"PERIOD is one value or a list of periods, not an array of shape {a.shape}")
    return a


def _probabilities(name: str, value: Any) -> np.ndarray:
    """The map's quantile probabilities: one, or a list; each in (0, 1)."""
    a = np.asarray(value, dtype=np.float64)
    if a.ndim > 1:
        raise ValueError(f"{name} is one probability or a list of them, not an array of shape {a.shape}")
    outside = a[~((a > 0) & (a < 1))]
    if outside.size:
        raise ValueError(f"{name}: {float(outside.flat[0])!r} is not a probability in (0, 1)")
    return a


def _levels(name: str, value: Any) -> np.ndarray:
    """Levels of motion (g): one, or a list; each finite and above 0."""
    a = np.asarray(value, dtype=np.float32)
    if a.ndim > 1:
        raise ValueError(f"{name} is one level or a list of them, not an array of shape {a.shape}")
    outside = a[~((a > 0) & np.isfinite(a))]
    if outside.size:
        raise ValueError(f"{name}: {float(outside.flat[0])!r} is not a level of motion above 0 g")
    return a


_UNITS = {**_GRID_UNITS, "quantile": "1", "exceedance_probability": "1", "epsilon": "1"}
_DISTANCES = ("R_Rup", "R_JB", "R_x")
_SITE_VALUES = ("V_S30", "F_VS")
# The variables beside the site ones, each over (its own dimension, PERIOD, sites).
_SPREADS = (("PSA_quantile", "quantile", "g"), ("exceedance_probability", "level", "1"),
            ("epsilon", "epsilon_level", "1"))


def _map_sites(rupture: Rupture, east: Any, north: Any, lon: Any, lat: Any, sites: Optional[Sites],
               V_S30: Any, F_VS: Any, Z1: Any, interp: Interpolation) -> Sites:
    """The map's sites: those given, or the grid of the axes with its values."""
    if isinstance(east, Sites):
        if sites is not None:
            raise TypeError("ground_motion_map got the sites twice")
        sites, east = east, None
    if sites is not None:
        if not isinstance(sites, Sites):
            raise TypeError(f"sites must be an orvika.Sites, not {type(sites).__name__}")
        if any(v is not None for v in (east, north, lon, lat, V_S30, F_VS, Z1)):
            raise TypeError("a map of orvika.Sites takes V_S30, F_VS and Z1 from them, and no axes")
        if sites.geographic != rupture.geographic:
            raise TypeError("a geographic rupture's sites are lon and lat, a local one's east and north")
        return sites
    if V_S30 is None:
        raise TypeError("ground_motion_map needs V_S30 (or sites=orvika.Sites(...))")
    values = dict(V_S30=V_S30, F_VS=0.0 if F_VS is None else F_VS, Z1=-999.0 if Z1 is None else Z1)
    if rupture.geographic:
        if east is not None or north is not None:
            raise TypeError("a geographic rupture's map takes lon= and lat= axes (degrees), not east and north")
        lon, lat = (_axis_or_raster(name, given, values, "a geographic rupture's map", "degrees")
                    for name, given in (("lon", lon), ("lat", lat)))
        return Sites.grid(lon=lon, lat=lat, interp=interp, **values)
    if lon is not None or lat is not None:
        raise TypeError("a rupture given by east and north maps over east and north axes (km), not lon and lat")
    east, north = (_axis_or_raster(name, given, values, "a rupture given by east and north", "km")
                   for name, given in (("east", east), ("north", north)))
    return Sites.grid(east=east, north=north, interp=interp, **values)


def _axis_or_raster(name: str, given: Any, values: dict[str, Any], what: str, unit: str) -> Any:
    """An axis as given, or else as a DataArray among the values holds it."""
    if given is not None:
        return given
    axis = axis_from_values(name, values)
    if axis is None:
        raise TypeError(f"{what} needs the {name}= axis ({unit}), or V_S30, F_VS or Z1 as an "
                        f"xarray.DataArray with a {name} dimension and coordinate")
    return axis


def ground_motion_map(
    rupture: Rupture,
    east: Optional[Union[npt.ArrayLike, Sites]] = None,
    north: Optional[npt.ArrayLike] = None,
    *,
    lon: Optional[npt.ArrayLike] = None,
    lat: Optional[npt.ArrayLike] = None,
    sites: Optional[Sites] = None,
    PERIOD: npt.ArrayLike,
    M: float,
    F_RV: float = 0.0,
    F_NM: float = 0.0,
    V_S30: Optional[Any] = None,
    F_VS: Optional[Any] = None,
    Z1: Optional[Any] = None,
    quantiles: Union[float, Sequence[float]] = (),
    exceedance: Union[float, Sequence[float]] = (),
    epsilon: Union[float, Sequence[float]] = (),
    interp: Interpolation = None,
    errors: Literal["raise", "mask"] = "mask",
    threads: Optional[int] = None,
    chunks: Optional[Union[int, tuple[int, int]]] = None,
) -> Any:
    """The model over a map's sites around a rupture: a grid or a list.

    Each site's scenario is the map's ``PERIOD``, ``M``, ``F_RV`` and
    ``F_NM``, the rupture's ``Z_TOR`` and ``DIP``, the site's ``V_S30``,
    ``F_VS`` and ``Z1``, and its distances (:func:`rupture_distances`); its
    values are :func:`orvika.evaluate`'s on that scenario, the record
    step's bits.

    Parameters
    ----------
    rupture
        An :class:`orvika.Rupture`.
    east, north : km
        One-dimensional axes of a grid (dimensions ``north``, ``east``). For a
        geographic rupture ``lon=`` and ``lat=`` (degrees) instead (``lat``,
        ``lon``). An axis not given is the coordinate of the first of
        ``V_S30``, ``F_VS`` and ``Z1`` that is a DataArray with that
        dimension, in its own order: a raster with a descending ``lat``
        gives a map with a descending ``lat``, laid out as the raster. Or,
        in their place, ``sites=`` (or the second argument) an
        :class:`orvika.Sites`: a list of sites (dimension ``site``) or a grid,
        with its own V_S30, F_VS and Z1.
    PERIOD : s
        One period, or a list of them: a ``PERIOD`` dimension, first, whose
        coordinate is the table's decimals (``ds.sel(PERIOD=0.2)``).
    M, F_RV, F_NM
        One value each for the whole map, named as in :func:`orvika.evaluate`.
    V_S30 : m/s; F_VS : flag, default 0; Z1 : m, default -999
        With axes: one value each, an array that broadcasts to the grid, or
        an ``xarray.DataArray`` with the map's dimension names, aligned by its
        coordinates (a descending ``lat`` or a transposed raster is taken
        site by site, never by position).
    interp
        ``None`` (default): a DataArray's coordinates must hold the map's
        exactly, otherwise a ValueError names the dimension (another spacing,
        a missing site). ``"nearest"`` or ``"linear"``: xarray's ``sel(...,
        method="nearest")`` or ``interp`` brings its values to the sites.
    quantiles
        A probability p in (0, 1), or a list: ``PSA_quantile`` holds the
        motion not exceeded with probability p (g), as
        :meth:`orvika.Evaluation.quantile` gives it; a list is a ``quantile``
        dimension, first. A probability outside (0, 1) is a ValueError.
    exceedance : g
        A level above 0, or a list: ``exceedance_probability`` holds P(PSA >
        level), as :meth:`orvika.Evaluation.exceedance` gives it (dimension
        ``level`` for a list).
    epsilon : g
        A level above 0, or a list: ``epsilon`` holds (ln level - ln PSA) /
        Total_Sigma, as :meth:`orvika.Evaluation.epsilon` gives it
        (dimension ``epsilon_level`` for a list).
    errors
        As for :func:`orvika.evaluate_grid`: ``"mask"`` (default) gives NaN
        and the status where a site's scenario is not taken; ``"raise"`` a
        ValueError naming the first such site and the words of
        :meth:`orvika.Evaluation.message`.
    threads
        As for :func:`orvika.evaluate`. The bits do not depend on it.
    chunks
        Tiles of (north, east) sites, or one number for both (for a list, of
        sites): the variables are then dask arrays, one task per tile
        (``.compute()`` on a cluster), each tile's values the very bits of
        the whole map's; ``errors`` is then ``"mask"``.

    Returns
    -------
    xarray.Dataset
        The sites' coordinates (for a list, ``site`` and the positions along
        it); float32 ``R_Rup``, ``R_JB``, ``R_x``, ``V_S30`` and ``F_VS`` as
        given, the six results, ``Z1`` as used and ``status`` (uint8 codes
        of :class:`orvika.Status`, named in its ``flag_meanings``), and those
        asked for above, each with its ``units``; in ``attrs`` the map's
        scenario, the rupture and every input given as one value.
        ``ds.to_netcdf(path)`` and ``xarray.open_dataset(path)`` give back
        the same bits.
    """
    import xarray as xr

    if errors not in ("raise", "mask"):
        raise ValueError(f'errors must be "raise" or "mask", not {errors!r}')
    if not isinstance(rupture, Rupture):
        raise TypeError(f"ground_motion_map needs an orvika.Rupture, not {type(rupture).__name__}")
    where = _map_sites(rupture, east, north, lon, lat, sites, V_S30, F_VS, Z1, interp)
    scenario = {name: _scalar(name, value) for name, value in (("M", M), ("F_RV", F_RV), ("F_NM", F_NM))}
    periods = _periods(PERIOD)
    spreads = (_probabilities("quantiles", quantiles), _levels("exceedance", exceedance),
               _levels("epsilon", epsilon))
    asked = {name: a for (name, _, _), a in zip(_SPREADS, spreads) if a.size}

    if chunks is None:
        values = _map_values(rupture, where.x, where.y, where._values, scenario, periods, asked, errors, threads,
                             where)
    else:
        values = _tiled_values(rupture, where, scenario, periods, asked, chunks)

    dims = where.dims
    unit = "degrees" if rupture.geographic else "km"
    coords: dict[str, Any] = {}
    if where.is_grid:
        for d in dims:
            coords[d] = (d, where.coords[d], {"units": unit})
    else:
        coords["site"] = ("site", where.coords["site"])
        coords[where.y_name] = ("site", where.y, {"units": unit})
        coords[where.x_name] = ("site", where.x, {"units": unit})
    lead: tuple[str, ...] = ()
    if periods.ndim:
        coords["PERIOD"] = ("PERIOD", period_decimals(periods), {"units": "s"})
        lead = ("PERIOD",)
    data: dict[str, Any] = {}
    for name in _DISTANCES + _SITE_VALUES:
        data[name] = (dims, values[name], {"units": _UNITS[name]})
    for name in RESULT_COLUMNS + ("Z1",):
        data[name] = (lead + dims, values[name], {"units": _UNITS[name]})
    data["status"] = (lead + dims, values["status"],
                      {"flag_values": np.arange(len(STATUS_NAMES), dtype=np.uint8),
                       "flag_meanings": " ".join(STATUS_NAMES)})
    for name, dim, units in _SPREADS:
        if name not in asked:
            continue
        a = asked[name]
        coord_attrs = {"units": "g"} if dim != "quantile" else {}
        if a.ndim:
            coords[dim] = (dim, a, coord_attrs)
            data[name] = ((dim,) + lead + dims, values[name], {"units": units})
        else:
            coords[dim] = ((), a, coord_attrs)
            data[name] = (lead + dims, values[name], {"units": units})
    attrs: dict[str, Any] = {}
    if not periods.ndim:
        attrs["PERIOD"] = np.float32(periods[()])
    attrs.update(scenario)
    attrs.update({"Z_TOR": rupture.Z_TOR, "DIP": rupture.DIP, "rupture": repr(rupture)})
    for name in ("V_S30", "F_VS", "Z1"):
        given = where._values[name]
        if given.ndim == 0:
            attrs[name] = np.float32(given[()])
    ds = xr.Dataset(data, coords=coords, attrs=attrs)
    # netCDF-3 has no unsigned bytes: stored as signed with _Unsigned, the
    # codes read back as the same uint8 from either format.
    ds["status"].encoding.update({"dtype": np.dtype(np.int8), "_Unsigned": "true"})
    return ds


def _map_values(rupture: Rupture, x: np.ndarray, y: np.ndarray, ground: dict[str, np.ndarray],
                scenario: dict, periods: np.ndarray, asked: dict[str, np.ndarray],
                errors: Literal["raise", "mask"], threads: Optional[int],
                where: Optional[Sites]) -> dict[str, np.ndarray]:
    """Every variable of the map as numpy arrays, in this process: the sites
    at (x, y), of one shape, with their ground (one value or that shape)."""
    if rupture.geographic:
        distances = rupture_distances(rupture, lon=x, lat=y)
    else:
        distances = rupture_distances(rupture, x, y)
    PERIOD = periods.reshape(periods.shape + (1,) * x.ndim)
    try:
        res = evaluate(PERIOD=PERIOD, **scenario, Z_TOR=rupture.Z_TOR, DIP=rupture.DIP, V_S30=ground["V_S30"],
                       F_VS=ground["F_VS"], Z1=ground["Z1"], R_Rup=distances.R_Rup, R_JB=distances.R_JB,
                       R_x=distances.R_x, errors=errors, threads=threads)
    except ValueError as error:
        raise ValueError(f"{_site_words(where, getattr(error, 'index', ()), periods)}: "
                         f"{str(error).split(': ', 1)[-1]}") from error
    values = {name: getattr(distances, name) for name in _DISTANCES}
    for name in _SITE_VALUES:
        values[name] = np.broadcast_to(ground[name], x.shape)
    for name in RESULT_COLUMNS + ("Z1",):
        values[name] = getattr(res, name)
    values["status"] = np.asarray(res.status).view(np.ndarray)
    for name, a in asked.items():
        shaped = a.reshape(a.shape + (1,) * res.ndim)
        if name == "PSA_quantile":
            values[name] = res.quantile(shaped)
        elif name == "exceedance_probability":
            values[name] = res.exceedance(shaped)
        else:
            values[name] = res.epsilon(shaped)
    return values


def _site_words(where: Optional[Sites], index: tuple, periods: np.ndarray) -> str:
    """ "site (north=-10.0, east=-10.0)", with the PERIOD where there are several."""
    if where is None or not index:
        return "site"
    period = ""
    if periods.ndim:
        period = f", PERIOD={float(period_decimals(periods)[index[0]])!r}"
        index = index[1:]
    if where.is_grid:
        j, i = index
        y_name, x_name = where.dims
        return f"site ({y_name}={where.coords[y_name][j]!r}, {x_name}={where.coords[x_name][i]!r}{period})"
    k = index[0]
    return (f"site {where.coords['site'][k]!r} ({where.x_name}={where.x[k]!r}, "
            f"{where.y_name}={where.y[k]!r}{period})")


def _tile(rupture: Rupture, x: np.ndarray, y: np.ndarray, ground: dict[str, np.ndarray], scenario: dict,
          periods: np.ndarray, asked: dict[str, np.ndarray]) -> dict[str, np.ndarray]:
    """One tile's variables, on one thread (the workers are the parallelism)."""
    return _map_values(rupture, x, y, ground, scenario, periods, asked, "mask", 1, None)


def _tiled_values(rupture: Rupture, where: Sites, scenario: dict, periods: np.ndarray,
                  asked: dict[str, np.ndarray], chunks: Union[int, tuple[int, int]]) -> dict[str, Any]:
    """Every variable as a dask array of tiles, one task each."""
    import dask
    import dask.array as da

    if isinstance(chunks, (int, np.integer)):
        sizes = (int(chunks),) * len(where.dims)
    else:
        sizes = tuple(int(c) for c in chunks)
    if len(sizes) != len(where.dims) or min(sizes) < 1:
        raise ValueError(f"chunks must be 1 or more sites along each of {where.dims}, not {chunks!r}")
    lead = periods.shape
    layers: dict[str, tuple[int, ...]] = {name: () for name in _DISTANCES + _SITE_VALUES}
    for name in RESULT_COLUMNS + ("Z1", "status"):
        layers[name] = lead
    for name, a in asked.items():
        layers[name] = a.shape + lead
    shape = where.shape
    starts = [range(0, max(n, 1), size) for n, size in zip(shape, sizes)]

    def block(corner: tuple[int, ...]) -> dict[str, Any]:
        cut = tuple(slice(c, c + size) for c, size in zip(corner, sizes))
        x, y = np.ascontiguousarray(where.x[cut]), np.ascontiguousarray(where.y[cut])
        ground = {name: v if v.ndim == 0 else np.ascontiguousarray(v[cut]) for name, v in where._values.items()}
        tile = dask.delayed(_tile, pure=True)(rupture, x, y, ground, scenario, periods, asked)
        return {name: da.from_delayed(tile[name], extra + x.shape,
                                      dtype=np.uint8 if name == "status" else np.float32)
                for name, extra in layers.items()}

    if len(shape) == 1:
        tiles = [block((i,)) for i in starts[0]]
        return {name: da.concatenate([t[name] for t in tiles], axis=len(layers[name])) for name in layers}
    rows = [[block((j, i)) for i in starts[1]] for j in starts[0]]
    return {name: da.block([[t[name] for t in row] for row in rows]) for name in layers}
