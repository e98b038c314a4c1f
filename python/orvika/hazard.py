"""Hazard from one fault: hazard curves, uniform hazard spectra and
deaggregation, on the exact model.

Every rate here is the library's C++ (the record step's scenario for each
rupture, site and period; the sums in the ruptures' order), so the values
are the same bits in process, on any number of threads and on a dask
cluster.

The calculation::

    source = orvika.FaultSource(rupture, F_RV=1.0, magnitudes=orvika.TruncatedExponential(
        m_min=5.0, m_max=7.0, b=1.0, rate=0.05))
    source.ruptures()                                   # DataFrame of the floating ruptures
    curves = orvika.hazard_curves(source, east=e, north=n, PERIOD=[0.2, 1.0],
                                  levels=np.geomspace(1e-3, 3, 40), V_S30=760)
    orvika.uniform_hazard_spectrum(curves, return_period=[475, 2475])
    orvika.deaggregate(source, east=10, north=5, PERIOD=0.2, return_period=2475, V_S30=760)

Magnitudes: a distribution is a list of magnitudes m_k with annual rates
r_k. The binned ones (:class:`TruncatedExponential`, :class:`TruncatedNormal`)
have bins of ``bin_width`` centred at m_min + (k + 1/2) bin_width. Instead
of ``rate``, each takes ``slip_rate`` (mm/yr) and ``rigidity`` (Pa): the
rates are then scaled so that sum r_k 10^(1.5 m_k + 9.05) N m a year equals
rigidity x fault area x slip rate.

Floating ruptures: for magnitude m the area is 10^(m - 4) km2, the width
min(sqrt(area / aspect_ratio), fault width), the length min(area / width,
fault length); positions ``spacing`` km apart at most fill the fault along the
strike and down the dip, the first at its start and the last at its end;
each rupture carries the magnitude's rate over the number of positions.

Exceedance: eps(y) = (ln y - ln PSA) / Total_Sigma for each rupture, site
and period; P(Y > y) = Q(eps) = erfc(eps / sqrt 2) / 2 (by the library's own
erfc, within 1e-14 of the exact one, the same bits on every CPU's vector
path; 0 where eps / sqrt 2 >= 26.5, Q below 4e-307), or with
``truncation=n`` the normal truncated at +-n and renormalised, or with
``truncation=0`` 1 where PSA > y and 0 otherwise. The annual rate of
exceedance is the sum of rate x P over the ruptures; the probability in
``investigation_time`` T years is 1 - exp(-rate T) (Poisson).
"""

from __future__ import annotations

import math
import sys
from typing import Any, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt
import pandas as pd

from orvika import _orvika
from orvika.maps import Rupture
from orvika.sites import Sites

__all__ = ["SingleMagnitude", "TruncatedExponential", "TruncatedNormal", "Tabulated", "FaultSource",
           "hazard_curves", "uniform_hazard_spectrum", "deaggregate"]


class _Distribution:
    """A magnitude distribution's rates: given, or from a slip rate."""

    __module__ = "orvika"

    def __init__(self, rate: Optional[float], slip_rate: Optional[float], rigidity: float) -> None:
        if (rate is None) == (slip_rate is None):
            raise TypeError(f"{type(self).__name__} takes rate= (events a year) or slip_rate= (mm/yr), one of them")
        self.rate = None if rate is None else float(rate)
        self.slip_rate = None if slip_rate is None else float(slip_rate)
        self.rigidity = float(rigidity)
        # Checked now; a slip rate's scale waits for the fault's area.
        self._shape()

    def _shape(self) -> tuple[np.ndarray, np.ndarray]:
        raise NotImplementedError

    def magnitudes(self, area: Optional[float] = None) -> tuple[np.ndarray, np.ndarray]:
        """The magnitudes and their annual rates (float64 arrays); ``area``
        (km2) is the fault's, which a slip rate needs."""
        M, rates = self._shape()
        if self.slip_rate is None:
            return M, rates
        if area is None:
            raise TypeError("a distribution given by its slip rate needs the fault's area (km2)")
        return _orvika.balance_moment(M, rates, float(area), self.slip_rate, self.rigidity)

    def _given(self) -> str:
        if self.slip_rate is None:
            return f"rate={self.rate!r}"
        return f"slip_rate={self.slip_rate!r}, rigidity={self.rigidity!r}"

    def __eq__(self, other: object) -> bool:
        return type(other) is type(self) and repr(other) == repr(self)

    def __hash__(self) -> int:
        return hash(repr(self))


class SingleMagnitude(_Distribution):
    """One magnitude ``M`` at ``rate`` events a year (or from ``slip_rate``, mm/yr)."""

    def __init__(self, M: float, rate: Optional[float] = None, *, slip_rate: Optional[float] = None,
                 rigidity: float = 3e10) -> None:
        self.M = float(M)
        super().__init__(rate, slip_rate, rigidity)

    def _shape(self) -> tuple[np.ndarray, np.ndarray]:
        return _orvika.single_magnitude(self.M, 1.0 if self.rate is None else self.rate)

    def __repr__(self) -> str:
        return f"orvika.SingleMagnitude(M={self.M!r}, {self._given()})"


class TruncatedExponential(_Distribution):
    """Gutenberg-Richter between ``m_min`` and ``m_max`` in bins of ``bin_width``.

    With beta = b ln 10, bin k of [lo_k, hi_k) has rate x (e^(-beta (lo_k -
    m_min)) - e^(-beta (hi_k - m_min))) / (1 - e^(-beta (m_max - m_min))),
    ``rate`` being the annual rate of M >= m_min; b = 0 shares the rate evenly.
    The range must be a whole number of bins (within 1e-9).
    """

    def __init__(self, m_min: float, m_max: float, b: float, rate: Optional[float] = None, *,
                 bin_width: float = 0.1, slip_rate: Optional[float] = None, rigidity: float = 3e10) -> None:
        self.m_min, self.m_max, self.b, self.bin_width = float(m_min), float(m_max), float(b), float(bin_width)
        super().__init__(rate, slip_rate, rigidity)

    def _shape(self) -> tuple[np.ndarray, np.ndarray]:
        return _orvika.truncated_exponential(self.m_min, self.m_max, self.b,
                                             1.0 if self.rate is None else self.rate, self.bin_width)

    def __repr__(self) -> str:
        return (f"orvika.TruncatedExponential(m_min={self.m_min!r}, m_max={self.m_max!r}, b={self.b!r}, "
                f"{self._given()}, bin_width={self.bin_width!r})")


class TruncatedNormal(_Distribution):
    """A normal of ``mean`` and ``sigma`` between ``m_min`` and ``m_max``, in bins
    of ``bin_width``: each bin the normal's probability of its interval over
    that of [m_min, m_max], times ``rate``."""

    def __init__(self, mean: float, sigma: float, m_min: float, m_max: float, rate: Optional[float] = None, *,
                 bin_width: float = 0.1, slip_rate: Optional[float] = None, rigidity: float = 3e10) -> None:
        self.mean, self.sigma = float(mean), float(sigma)
        self.m_min, self.m_max, self.bin_width = float(m_min), float(m_max), float(bin_width)
        super().__init__(rate, slip_rate, rigidity)

    def _shape(self) -> tuple[np.ndarray, np.ndarray]:
        return _orvika.truncated_normal(self.mean, self.sigma, self.m_min, self.m_max,
                                        1.0 if self.rate is None else self.rate, self.bin_width)

    def __repr__(self) -> str:
        return (f"orvika.TruncatedNormal(mean={self.mean!r}, sigma={self.sigma!r}, m_min={self.m_min!r}, "
                f"m_max={self.m_max!r}, {self._given()}, bin_width={self.bin_width!r})")


class Tabulated(_Distribution):
    """Magnitudes and their annual rates as given (a characteristic
    distribution is one such table). With ``slip_rate`` (mm/yr) the rates
    give only the shape, scaled to the fault's moment."""

    def __init__(self, magnitudes: npt.ArrayLike, rates: npt.ArrayLike, *, slip_rate: Optional[float] = None,
                 rigidity: float = 3e10) -> None:
        self.table_magnitudes = np.ascontiguousarray(np.asarray(magnitudes, dtype=np.float64).reshape(-1))
        self.table_rates = np.ascontiguousarray(np.asarray(rates, dtype=np.float64).reshape(-1))
        super().__init__(None if slip_rate is not None else 1.0, slip_rate, rigidity)

    def _shape(self) -> tuple[np.ndarray, np.ndarray]:
        return _orvika.tabulated_magnitudes(self.table_magnitudes, self.table_rates)

    def _given(self) -> str:
        return "" if self.slip_rate is None else ", " + super()._given()

    def __repr__(self) -> str:
        return (f"orvika.Tabulated(magnitudes={self.table_magnitudes.tolist()!r}, "
                f"rates={self.table_rates.tolist()!r}{self._given()})")


Distribution = Union[SingleMagnitude, TruncatedExponential, TruncatedNormal, Tabulated]


class FaultSource:
    """A planar fault, its style and its magnitudes: the source of floating ruptures.

    Parameters
    ----------
    rupture
        An :class:`orvika.Rupture`: the whole plane (length and width, km)
        that the ruptures float on.
    F_RV, F_NM
        The style weights every scenario of the source takes (float32).
    magnitudes
        :class:`SingleMagnitude`, :class:`TruncatedExponential`,
        :class:`TruncatedNormal` or :class:`Tabulated`.
    aspect_ratio
        Length over width of a rupture that fits on the fault.
    spacing : km
        The largest distance between neighbouring positions.
    """

    __module__ = "orvika"

    def __init__(self, rupture: Rupture, *, F_RV: float = 0.0, F_NM: float = 0.0, magnitudes: Distribution,
                 aspect_ratio: float = 2.0, spacing: float = 1.0) -> None:
        if not isinstance(rupture, Rupture):
            raise TypeError(f"a FaultSource needs an orvika.Rupture, not {type(rupture).__name__}")
        if not isinstance(magnitudes, _Distribution):
            raise TypeError("magnitudes must be an orvika.SingleMagnitude, TruncatedExponential, "
                            f"TruncatedNormal or Tabulated, not {type(magnitudes).__name__}")
        self.rupture = rupture
        self.F_RV = np.float32(F_RV)
        self.F_NM = np.float32(F_NM)
        self.distribution = magnitudes
        self.aspect_ratio = float(aspect_ratio)
        self.spacing = float(spacing)
        problem = _orvika.fault_source_problem(self._tuple())
        if problem:
            raise ValueError(f"not a fault source: {problem}")

    @property
    def area(self) -> float:
        """The fault's area, km2."""
        return self.rupture.length * self.rupture.width

    def magnitudes(self) -> pd.DataFrame:
        """The magnitudes ``M`` and their annual ``rate`` (1/yr)."""
        M, rates = self.distribution.magnitudes(self.area)
        return pd.DataFrame({"M": M, "rate": rates})

    def _tuple(self) -> tuple:
        M, rates = self.distribution.magnitudes(self.area)
        return (self.rupture._local(), float(self.F_RV), float(self.F_NM), M, rates, self.aspect_ratio,
                self.spacing)

    def ruptures(self) -> pd.DataFrame:
        """The floating ruptures, one a row, in the order the sums take them
        (magnitude by magnitude, then down the dip, then along the strike).

        Columns: ``M`` (float32, as the scenarios carry it), ``rate`` (1/yr),
        ``east``, ``north`` (km: the top edge's start, in the fault's plane,
        which for a geographic fault is centred on its first end), ``Z_TOR``
        (km, float32), ``length`` and ``width`` (km) and the offsets
        ``along_strike`` and ``down_dip`` (km from the fault's start and top edge).
        """
        return pd.DataFrame(_orvika.floating_ruptures(self._tuple()))

    def __getstate__(self) -> dict:
        return dict(self.__dict__)

    def __setstate__(self, state: dict) -> None:
        self.__dict__.update(state)

    def __eq__(self, other: object) -> bool:
        return isinstance(other, FaultSource) and repr(other) == repr(self)

    def __hash__(self) -> int:
        return hash(repr(self))

    def __repr__(self) -> str:
        return (f"orvika.FaultSource({self.rupture!r}, F_RV={float(self.F_RV)!r}, F_NM={float(self.F_NM)!r}, "
                f"magnitudes={self.distribution!r}, aspect_ratio={self.aspect_ratio!r}, "
                f"spacing={self.spacing!r})")


def _is_dask(value: Any) -> bool:
    if "dask.array" not in sys.modules:
        return False
    import dask.array as da
    return isinstance(value, da.Array)


def _truncation(truncation: Optional[float]) -> float:
    if truncation is None:
        return math.inf
    return float(truncation)


def _one_axis(name: str, value: npt.ArrayLike, dtype: Any) -> np.ndarray:
    a = np.asarray(value, dtype=dtype)
    if a.ndim > 1:
        raise ValueError(f"{name} must be one value or a one-dimensional list, not of shape {a.shape}")
    return np.ascontiguousarray(a.reshape(-1))


def _site_column(name: str, value: npt.ArrayLike, n: int) -> np.ndarray:
    """float32: one value a site, or one for all."""
    a = np.asarray(value, dtype=np.float32).reshape(-1)
    if a.size not in (1, n):
        raise ValueError(f"{name} has {a.size} values for {n} sites: it needs one a site or one for all")
    return np.ascontiguousarray(a)


def _plane_sites(source: FaultSource, east: Any, north: Any, lon: Any, lat: Any) -> tuple[Any, Any, str]:
    """The sites in the fault's plane (km), and what they were given as."""
    rupture = source.rupture
    if rupture.geographic:
        if east is not None or north is not None or lon is None or lat is None:
            raise TypeError("a geographic fault's sites are lon= and lat= (degrees), not east and north")
        given = "lonlat"
        x, y = lon, lat
    else:
        if lon is not None or lat is not None or east is None or north is None:
            raise TypeError("a fault given by east and north takes sites east= and north= (km), not lon and lat")
        given = "eastnorth"
        x, y = east, north
    if _is_dask(x) or _is_dask(y):
        import dask.array as da
        x = da.asarray(x).astype(np.float64).ravel()
        y = da.asarray(y).astype(np.float64).ravel().rechunk(x.chunks)
        return x, y, given
    x, y = np.broadcast_arrays(np.asarray(x, dtype=np.float64), np.asarray(y, dtype=np.float64))
    if x.ndim > 1:
        raise ValueError(f"the sites must be one value or a one-dimensional list each, not of shape {x.shape}")
    return np.ascontiguousarray(x.reshape(-1)), np.ascontiguousarray(y.reshape(-1)), given


def _to_plane(rupture: Rupture, x: np.ndarray, y: np.ndarray) -> tuple[np.ndarray, np.ndarray]:
    if not rupture.geographic:
        return x, y
    assert rupture.lon is not None and rupture.lat is not None
    e, n = np.empty(x.size), np.empty(x.size)
    _orvika.local_east_north(rupture.lon, rupture.lat, np.ascontiguousarray(x, dtype=np.float64),
                             np.ascontiguousarray(y, dtype=np.float64), e, n)
    return e, n


def _tile_rates(x: np.ndarray, y: np.ndarray, V_S30: np.ndarray, F_VS: np.ndarray, Z1: np.ndarray, *,
                source: tuple, rupture: Rupture, periods: np.ndarray, levels: np.ndarray, truncation: float,
                skip_invalid: bool, threads: int) -> np.ndarray:
    """One tile of sites' rates (sites, periods, levels), float64."""
    e, n = _to_plane(rupture, x, y)
    out = np.empty((e.size, periods.size, levels.size))
    _orvika.hazard_curves(source, e, n, V_S30, F_VS, Z1, periods, levels, truncation, skip_invalid, threads, out)
    return out


def _poe(rate: np.ndarray, years: float) -> np.ndarray:
    return _orvika.probability_of_exceedance(np.ascontiguousarray(rate), years)


def _given_sites(source: FaultSource, east: Any, north: Any, lon: Any, lat: Any, sites: Any, V_S30: Any,
                 F_VS: Any, Z1: Any, what: str) -> tuple[dict[str, Any], Any, Any, Any, Optional[np.ndarray]]:
    """The positions, V_S30, F_VS and Z1 from an orvika.Sites (and its site
    labels) or from the keywords."""
    if isinstance(east, Sites):
        if sites is not None:
            raise TypeError(f"{what} got the sites twice")
        sites, east = east, None
    if sites is None:
        if V_S30 is None:
            raise TypeError(f"{what} needs V_S30 (m/s), or sites=orvika.Sites(...)")
        return {"east": east, "north": north, "lon": lon, "lat": lat}, V_S30, 0.0 if F_VS is None else F_VS, -999.0 if Z1 is None else Z1, None
    if not isinstance(sites, Sites):
        raise TypeError(f"sites must be an orvika.Sites, not {type(sites).__name__}")
    if any(v is not None for v in (east, north, lon, lat, V_S30, F_VS, Z1)):
        raise TypeError(f"{what} of orvika.Sites takes the positions, V_S30, F_VS and Z1 from them")
    if sites.geographic != source.rupture.geographic:
        raise TypeError("a geographic fault's sites are lon and lat, a local one's east and north")
    x, y = sites.x.reshape(-1), sites.y.reshape(-1)
    where: dict[str, Any] = dict.fromkeys(("east", "north", "lon", "lat"))
    where.update({"lon": x, "lat": y} if sites.geographic else {"east": x, "north": y})

    def per_site(value: np.ndarray) -> np.ndarray:
        return value if value.ndim == 0 else np.broadcast_to(value, sites.shape).reshape(-1)

    labels = None if sites.is_grid else np.asarray(sites.coords["site"])
    return where, per_site(sites.V_S30), per_site(sites.F_VS), per_site(sites.Z1), labels


def hazard_curves(source: FaultSource, east: Optional[npt.ArrayLike] = None,
                  north: Optional[npt.ArrayLike] = None, *, lon: Optional[npt.ArrayLike] = None,
                  lat: Optional[npt.ArrayLike] = None, sites: Optional[Sites] = None, PERIOD: npt.ArrayLike,
                  levels: npt.ArrayLike, V_S30: Optional[npt.ArrayLike] = None,
                  F_VS: Optional[npt.ArrayLike] = None, Z1: Optional[npt.ArrayLike] = None,
                  truncation: Optional[float] = None, investigation_time: float = 50.0,
                  skip_invalid: bool = False, threads: Optional[int] = None) -> Any:
    """Hazard curves: the annual rate at which each level is exceeded at each
    site and period, summed over the source's floating ruptures.

    Parameters
    ----------
    source
        A :class:`FaultSource`.
    east, north : km
        The sites in the fault's plane: one value each or one-dimensional
        lists. For a geographic fault ``lon=`` and ``lat=`` (degrees). A dask
        array of sites makes the result dask arrays computed by tiles (the
        arrays' chunks), each tile the very bits of the whole.
    PERIOD : s
        One period or a list (float32; the codes -1 and -2 too).
    levels : g
        Strictly increasing, above 0, in the unit of the period's results (g
        for the spectral periods).
    V_S30 : m/s, F_VS, Z1 : m
        One value a site or one for all; Z1 -999 (or NaN) is the default depth.
    truncation
        None: the normal untruncated; n > 0: truncated at +-n standard
        deviations and renormalised; 0: no scatter (exceeded where the median
        is above the level).
    investigation_time : years
        T of the probability of exceedance 1 - exp(-rate T).
    skip_invalid
        False: a scenario the record step refuses raises a ValueError naming
        the rupture (magnitude, offsets), the site and the record step's
        words. True: such scenarios are left out and counted (``attrs["skipped"]``).
    threads
        Threads of the calculation (None: every usable CPU; on a dask cluster
        one a tile). The bits do not depend on it.

    Returns
    -------
    xarray.Dataset
        ``rate`` (1/yr) and ``poe`` (the probability in T years) over (site,
        PERIOD, level); the sites' ``east`` and ``north`` (or ``lon`` and
        ``lat``) and ``V_S30`` as variables; the source and every input in
        ``attrs``.
    """
    import xarray as xr

    if not isinstance(source, FaultSource):
        raise TypeError(f"hazard_curves needs an orvika.FaultSource, not {type(source).__name__}")
    where, V_S30, F_VS, Z1, labels = _given_sites(source, east, north, lon, lat, sites, V_S30, F_VS, Z1,
                                                  "hazard_curves")
    x, y, given = _plane_sites(source, where["east"], where["north"], where["lon"], where["lat"])
    periods = _one_axis("PERIOD", PERIOD, np.float32)
    level_axis = _one_axis("levels", levels, np.float64)
    cut = _truncation(truncation)
    years = float(investigation_time)
    if not years >= 0.0:
        raise ValueError(f"investigation_time is {investigation_time!r}: it must be a number of years, 0 or more")
    n = int(x.shape[0])
    columns: dict[str, Any] = {"V_S30": V_S30, "F_VS": F_VS, "Z1": Z1}
    source_tuple = source._tuple()
    arguments: dict[str, Any] = dict(source=source_tuple, rupture=source.rupture, periods=periods, levels=level_axis,
                     truncation=cut, skip_invalid=bool(skip_invalid))
    skipped: Any
    if _is_dask(x):
        import dask.array as da
        site_columns = [da.broadcast_to(da.asarray(np.asarray(v, dtype=np.float32)) if not _is_dask(v)
                                        else da.asarray(v).astype(np.float32).ravel(), (n,)).rechunk(x.chunks)
                        for v in columns.values()]
        rate = da.map_blocks(_tile_rates, x, y, *site_columns, new_axis=[1, 2],
                             chunks=(x.chunks[0], (periods.size,), (level_axis.size,)), dtype=np.float64,
                             threads=1 if threads is None else int(threads), **arguments)
        poe = da.map_blocks(_poe, rate, years, dtype=np.float64)
        velocity = site_columns[0]
        skipped = "not counted on a dask cluster"
    else:
        site_columns = [_site_column(name, value, n) for name, value in columns.items()]
        e, north_km = _to_plane(source.rupture, x, y)
        rate = np.empty((n, periods.size, level_axis.size))
        V, F, Z = site_columns
        skipped = _orvika.hazard_curves(source_tuple, e, north_km, V, F, Z, periods, level_axis, cut,
                                        bool(skip_invalid), 0 if threads is None else int(threads), rate)
        poe = _poe(rate, years)
        velocity = np.broadcast_to(site_columns[0], (n,))
    dims = ("site", "PERIOD", "level")
    site_names = ("lon", "lat") if given == "lonlat" else ("east", "north")
    site_units = "degrees" if given == "lonlat" else "km"
    data = {
        "rate": (dims, rate, {"units": "1/yr", "long_name": "annual rate of exceedance"}),
        "poe": (dims, poe, {"units": "1", "long_name": f"probability of exceedance in {years:g} years"}),
        site_names[0]: (("site",), x, {"units": site_units}),
        site_names[1]: (("site",), y, {"units": site_units}),
        "V_S30": (("site",), velocity, {"units": "m/s"}),
    }
    coords: dict[str, Any] = {"PERIOD": ("PERIOD", periods, {"units": "s"}),
                              "level": ("level", level_axis, {"units": "g"})}
    if labels is not None:
        coords["site"] = ("site", labels)
    attrs: dict[str, Any] = {
        "source": repr(source),
        "truncation": "none" if truncation is None else cut,
        "investigation_time": years,
        "skip_invalid": int(bool(skip_invalid)),
        "skipped": skipped,
        "ruptures": int(len(source.ruptures())),
    }
    for name in ("F_VS", "Z1"):
        value = np.asarray(columns[name])
        if value.size == 1 and not _is_dask(columns[name]):
            attrs[name] = float(value.reshape(-1)[0])
    return xr.Dataset(data, coords=coords, attrs=attrs)


def uniform_hazard_spectrum(curves: Any, return_period: Union[float, Sequence[float]] = (475.0, 2475.0)) -> Any:
    """The uniform hazard spectrum of each site: at each spectral period the
    level whose annual rate of exceedance is 1 / R.

    The level is interpolated linearly in (ln level, ln rate) between the two
    levels of the curve that bracket 1 / R, both with a rate above 0; NaN
    where the curve does not reach 1 / R within its levels. The codes -1 and
    -2 are left out (only PERIOD > 0).

    Parameters
    ----------
    curves
        A Dataset from :func:`hazard_curves` (numpy or dask).
    return_period : years
        One or more return periods R.

    Returns
    -------
    xarray.Dataset
        ``level`` (g) over (site, PERIOD, return_period), with the curves'
        site variables and attributes.
    """
    import xarray as xr

    periods = np.asarray(return_period, dtype=np.float64).reshape(-1)
    rates = curves["rate"].sel(PERIOD=curves["PERIOD"] > 0)
    level_axis = np.ascontiguousarray(curves["level"].values, dtype=np.float64)

    def levels_at(block: np.ndarray) -> np.ndarray:
        rows = np.ascontiguousarray(block, dtype=np.float64).reshape(-1, level_axis.size)
        out = _orvika.uniform_hazard_levels(level_axis, rows, periods)
        return out.reshape(block.shape[:-1] + (periods.size,))

    uhs = xr.apply_ufunc(levels_at, rates, input_core_dims=[["level"]], output_core_dims=[["return_period"]],
                         dask="parallelized", output_dtypes=[np.float64],
                         dask_gufunc_kwargs={"output_sizes": {"return_period": periods.size}})
    site_vars = {name: curves[name] for name in curves.data_vars if curves[name].dims == ("site",)}
    data = {"level": uhs.assign_attrs(units="g", long_name="uniform hazard level"), **site_vars}
    attrs = dict(curves.attrs)
    attrs["nan"] = "NaN where the curve does not reach 1/R within its levels"
    return xr.Dataset(data, coords={"return_period": ("return_period", periods, {"units": "yr"})}, attrs=attrs)


_DISTANCE_METRICS = ("R_Rup", "R_JB")


def _level_at_return_period(source: FaultSource, where: dict[str, Any], PERIOD: Any, levels: Any,
                            return_period: float, what: str, **site: Any) -> float:
    """The level (g) whose rate of exceedance at the one site is 1/return_period,
    on the site's curve at PERIOD over ``levels`` (80 from 1e-4 to 10 g when
    None); `what` names PERIOD in the message when the curve does not reach it."""
    grid = np.geomspace(1e-4, 10.0, 80) if levels is None else levels
    curve = hazard_curves(source, **where, PERIOD=PERIOD, levels=grid, threads=1, **site)
    rates = np.ascontiguousarray(curve["rate"].values.reshape(1, -1))
    found = _orvika.uniform_hazard_levels(curve["level"].values, rates, np.array([float(return_period)]))[0, 0]
    if not np.isfinite(found):
        raise ValueError(f"the curve at this site and {what} does not reach 1/{float(return_period):g} a year "
                         "within its levels: give levels= that reach it")
    return float(found)


def deaggregate(source: FaultSource, east: Optional[float] = None, north: Optional[float] = None, *,
                lon: Optional[float] = None, lat: Optional[float] = None, sites: Optional[Sites] = None,
                PERIOD: float, level: Optional[float] = None, return_period: Optional[float] = None,
                levels: Optional[npt.ArrayLike] = None, V_S30: Optional[float] = None,
                F_VS: Optional[float] = None, Z1: Optional[float] = None,
                magnitude_bins: Optional[npt.ArrayLike] = None, distance_bins: Optional[npt.ArrayLike] = None,
                epsilon_bins: Optional[npt.ArrayLike] = None, distance: str = "R_Rup",
                truncation: Optional[float] = None, skip_invalid: bool = False) -> Any:
    """The deaggregation of one site's hazard at one period and level: how
    much of the rate of exceedance each magnitude, distance and epsilon gives.

    Each rupture's contribution rate x P(Y > level) goes to the bin of its
    magnitude and distance; among the epsilon bins [e1, e2) it is shared as
    the normal's probability of [max(e1, eps(level), -n), min(e2, n)) over
    1 - 2 Q(n) (n the truncation), so that the bins add up to the rate;
    with ``truncation=0`` all of it goes to the bin holding epsilon 0.

    Parameters
    ----------
    source, east, north (or lon, lat), sites, PERIOD, V_S30, F_VS, Z1, truncation, skip_invalid
        As for :func:`hazard_curves`, for one site (an :class:`orvika.Sites`
        of one) and one period.
    level : g
        The level; or ``return_period`` (years), whose level is the uniform
        hazard level on the curve over ``levels`` (default 80 levels from
        1e-4 to 10 g).
    magnitude_bins, distance_bins (km), epsilon_bins
        Bin edges, increasing; the first and last edge of each stand for -inf
        and +inf, so that nothing falls outside. Defaults: M 5 to 8.5 by 0.5,
        distance 0, 5, 10, 20, 30, 50, 75, 100, 150, 200, 300, epsilon -3 to 3
        by 1.
    distance
        ``"R_Rup"`` (default) or ``"R_JB"``: the distance the bins and the
        mean take.

    Returns
    -------
    xarray.Dataset
        ``rate`` (1/yr) over (M, R, epsilon), each dimension's coordinate the
        middle of its edges and ``*_low``, ``*_high`` the bins' bounds (the
        outermost infinite); ``total_rate``; ``mean_M``, ``mean_R`` (km),
        ``mean_epsilon`` (sum c eps(level) / sum c, the epsilon that brings
        each rupture to the level) and ``mean_epsilon_exceeding`` (the mean of
        epsilon given exceedance); ``modal_M``, ``modal_R``, ``modal_epsilon``
        the modal bin's coordinates. NaN means where nothing exceeds the level.
    """
    import xarray as xr

    if not isinstance(source, FaultSource):
        raise TypeError(f"deaggregate needs an orvika.FaultSource, not {type(source).__name__}")
    if distance not in _DISTANCE_METRICS:
        raise ValueError(f'distance must be "R_Rup" or "R_JB", not {distance!r}')
    if (level is None) == (return_period is None):
        raise TypeError("deaggregate takes level= (g) or return_period= (years), one of them")
    where, V_S30, F_VS, Z1, _ = _given_sites(source, east, north, lon, lat, sites, V_S30, F_VS, Z1,
                                             "deaggregate")
    east, north, lon, lat = where["east"], where["north"], where["lon"], where["lat"]
    x, y, given = _plane_sites(source, east, north, lon, lat)
    if x.shape != (1,):
        raise ValueError("a deaggregation is of one site: east and north (or lon and lat) one value each")
    period = np.float32(PERIOD)
    cut = _truncation(truncation)
    if return_period is not None:
        one_site = {"lon": lon, "lat": lat} if given == "lonlat" else {"east": east, "north": north}
        at = _level_at_return_period(source, one_site, period, levels, return_period, "period",
                                     V_S30=V_S30, F_VS=F_VS, Z1=Z1, truncation=truncation, skip_invalid=skip_invalid)
    else:
        at = float(level)  # type: ignore[arg-type]
    edges = {
        "M": _one_axis("magnitude_bins", np.arange(5.0, 8.51, 0.5) if magnitude_bins is None else magnitude_bins,
                       np.float64),
        "R": _one_axis("distance_bins", [0, 5, 10, 20, 30, 50, 75, 100, 150, 200, 300]
                       if distance_bins is None else distance_bins, np.float64),
        "epsilon": _one_axis("epsilon_bins", np.arange(-3.0, 3.01, 1.0) if epsilon_bins is None else epsilon_bins,
                             np.float64),
    }
    e, n = _to_plane(source.rupture, x, y)
    V_S30, F_VS, Z1 = (float(np.asarray(v, dtype=np.float32).reshape(-1)[0]) for v in (V_S30, F_VS, Z1))
    d = _orvika.deaggregate(source._tuple(), float(e[0]), float(n[0]), V_S30, F_VS, Z1, float(period), at, edges["M"],
                            edges["R"], edges["epsilon"], distance == "R_JB", cut, bool(skip_invalid))
    coords: dict[str, Any] = {}
    for name, edge in edges.items():
        low = edge[:-1].copy()
        high = edge[1:].copy()
        low[0], high[-1] = -np.inf, np.inf
        coords[name] = (name, (edge[:-1] + edge[1:]) / 2)
        coords[f"{name}_low"] = (name, low)
        coords[f"{name}_high"] = (name, high)
    m, r, k = d["modal"]
    data = {
        "rate": (("M", "R", "epsilon"), d["rate"], {"units": "1/yr"}),
        "total_rate": ((), d["total_rate"], {"units": "1/yr"}),
        "mean_M": ((), d["mean_M"]),
        "mean_R": ((), d["mean_R"], {"units": "km"}),
        "mean_epsilon": ((), d["mean_epsilon"]),
        "mean_epsilon_exceeding": ((), d["mean_epsilon_exceeding"]),
        "modal_M": ((), coords["M"][1][m]),
        "modal_R": ((), coords["R"][1][r], {"units": "km"}),
        "modal_epsilon": ((), coords["epsilon"][1][k]),
    }
    attrs: dict[str, Any] = {
        "source": repr(source), "PERIOD": float(period), "level": at, "distance": distance,
        "truncation": "none" if truncation is None else cut, "V_S30": V_S30,
        "F_VS": float(F_VS), "Z1": float(Z1), "skipped": int(d["skipped"]),
        ("lon" if given == "lonlat" else "east"): float(x[0]), ("lat" if given == "lonlat" else "north"): float(y[0]),
    }
    if return_period is not None:
        attrs["return_period"] = float(return_period)
    return xr.Dataset(data, coords=coords, attrs=attrs)
