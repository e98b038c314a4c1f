"""Ground-motion fields with correlated scatter, their correlation models,
and conditional spectra.

The model of the scatter, for a rupture, a site and a period, with the
record step's results::

    ln Y = ln PSA + p Tau eta + Sigma_N0 epsilon,    p = 1 + NL0

so that (p Tau)^2 + Sigma_N0^2 = Total_Sigma^2 as the model combines them.
``eta`` (the between-event term, one per earthquake and period) is
correlated across periods by :func:`period_correlation` (Baker and Jayaram
2008); ``epsilon`` (the within-event term) across sites by
:func:`spatial_correlation` (Jayaram and Baker 2009). With several periods
the within-event field is a linear model of coregionalisation: with C the
Cholesky factor of the periods' correlation matrix and w_j independent
fields of period j's range, epsilon_i = sum_j C_ij w_j. At one site two
periods are then correlated exactly by :func:`period_correlation`; the
spatial correlation at period i is sum_j C_ij^2 exp(-3h / b_j), which equals
period i's own only for the first period and departs from it where the
periods' ranges differ: with ``PERIOD=[0.2, 1.0]`` the correlation at 1 s
and 10 km is 0.266 against the model's 0.311, since part of the 1 s field
comes from the 0.2 s basis field of shorter range
(:func:`within_event_spatial_correlation` gives it; bench/FIELDS.md tabulates
more).

Every value is reproducible to the bit from ``seed``: the independent
normals come from Philox4x64-10 keyed by (seed, 0) at counter (block,
basis, realization, stream), each 64-bit word w giving the uniform
((w >> 11) + 1/2) 2^-53 and its inverse normal distribution function; every
sum runs in one fixed order whatever the threads, so a realization is the
same bits on 1 or 15 threads, alone or among others, in this package or
through the C++ library.
"""

from __future__ import annotations

from typing import Any, Literal, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

from orvika import _orvika
from orvika._evaluate import thread_count
from orvika._inputs import as_float32, one_value
from orvika._status import STATUS_NAMES
from orvika.maps import Rupture, _sites
from orvika.sites import Sites

__all__ = ["conditional_spectrum", "ground_motion_fields", "period_correlation", "spatial_correlation",
           "within_event_spatial_correlation"]

_METHODS = ("auto", "cholesky", "circulant")


def period_correlation(T1: npt.ArrayLike, T2: npt.ArrayLike) -> np.ndarray:
    """Baker and Jayaram (2008): the correlation of epsilon at periods
    ``T1`` and ``T2`` (s, 0.01 to 10; broadcast together).

    Exactly 1 where ``T1 == T2``; NaN outside 0.01 to 10 s. Returns float64
    of the broadcast shape (a 0-d array for two scalars).
    """
    a, b = np.broadcast_arrays(np.asarray(T1, dtype=np.float64), np.asarray(T2, dtype=np.float64))
    out = _orvika.period_correlation(np.ascontiguousarray(a).reshape(-1), np.ascontiguousarray(b).reshape(-1))
    return out.reshape(a.shape)


def spatial_correlation(h: npt.ArrayLike, PERIOD: npt.ArrayLike, vs30_clustered: bool = False) -> np.ndarray:
    """Jayaram and Baker (2009): the correlation exp(-3 h / b) of epsilon at
    two sites ``h`` km apart, at period ``PERIOD`` (s; broadcast together).

    b = 8.5 + 17.2 T below 1 s (40.7 - 15.0 T with ``vs30_clustered``, where
    the sites' V_S30 values are clustered), 22.0 + 3.7 T from 1 s on.
    Returns float64 of the broadcast shape.
    """
    a, b = np.broadcast_arrays(np.asarray(h, dtype=np.float64), np.asarray(PERIOD, dtype=np.float64))
    out = _orvika.spatial_correlation(np.ascontiguousarray(a).reshape(-1), np.ascontiguousarray(b).reshape(-1),
                                      bool(vs30_clustered))
    return out.reshape(a.shape)


def within_event_spatial_correlation(h: float, PERIOD: Sequence[float], period: float,
                                     vs30_clustered: bool = False) -> float:
    """The within-event spatial correlation at ``period`` (one of
    ``PERIOD``, s) at ``h`` km of the fields over the periods ``PERIOD``:
    sum_j C_ij^2 exp(-3h / b_j), the coregionalisation's, which departs from
    :func:`spatial_correlation` for every period but the first."""
    periods = [float(p) for p in _correlation_periods(PERIOD)]
    i = list(np.asarray(PERIOD, dtype=np.float32)).index(np.float32(period))
    return float(_orvika.within_event_spatial_correlation(periods, i, float(h), bool(vs30_clustered)))


def _correlation_periods(PERIOD: npt.ArrayLike) -> np.ndarray:
    periods = np.atleast_1d(np.asarray(PERIOD, dtype=np.float32))
    return _orvika.correlation_period(np.ascontiguousarray(periods))


def _one(name: str, value: npt.ArrayLike) -> np.float32:
    return one_value(name, value, "the whole field")


def _axis(name: str, value: npt.ArrayLike) -> np.ndarray:
    a = np.asarray(value, dtype=np.float64)
    if a.ndim != 1 or a.size == 0:
        raise ValueError(f"{name} must be a one-dimensional axis of one value or more, not of shape {a.shape}")
    return np.ascontiguousarray(a)


def _periods(PERIOD: npt.ArrayLike) -> np.ndarray:
    periods, _ = as_float32("PERIOD", PERIOD)
    periods = np.atleast_1d(periods)
    if periods.ndim != 1 or periods.size == 0:
        raise ValueError("PERIOD must be a list of one period or more")
    return np.ascontiguousarray(periods)


def _count(name: str, value: Any, least: int) -> int:
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if value < least:
        raise ValueError(f"{name} must be {least} or more, not {value}")
    return int(value)


def ground_motion_fields(
    rupture: Rupture,
    east: Optional[Union[npt.ArrayLike, Sites]] = None,
    north: Optional[npt.ArrayLike] = None,
    *,
    sites: Optional[Sites] = None,
    east_axis: Optional[npt.ArrayLike] = None,
    north_axis: Optional[npt.ArrayLike] = None,
    lon: Optional[npt.ArrayLike] = None,
    lat: Optional[npt.ArrayLike] = None,
    PERIOD: npt.ArrayLike,
    M: float,
    F_RV: float = 0.0,
    F_NM: float = 0.0,
    V_S30: Optional[npt.ArrayLike] = None,
    F_VS: Optional[float] = None,
    Z1: Optional[float] = None,
    n: int,
    seed: int,
    vs30_clustered: bool = False,
    truncation: Optional[float] = None,
    method: Literal["auto", "cholesky", "circulant"] = "auto",
    threads: Optional[int] = None,
    first_realization: int = 0,
    chunks: Optional[int] = None,
) -> Any:
    """``n`` equally likely fields of ground motion around ``rupture``.

    Each site's scenario is the record step's with the rupture's ``Z_TOR``
    and ``DIP``, the site's distances and ``V_S30``, and the values given;
    its median and deviations are :func:`orvika.evaluate`'s. Realization r
    at period T and site s is PSA exp(p Tau eta[r, T] + Sigma_N0
    epsilon[r, T, s]) (g), p = 1 + NL0, with eta and epsilon as stored
    (float32).

    Parameters
    ----------
    rupture
        An :class:`orvika.Rupture`.
    east, north : km
        A list of sites: arrays of one length (``site`` dimension). Or
        ``east_axis=`` and ``north_axis=``, the 1-D axes of a regular grid
        (dimensions ``north`` x ``east``); or, for a geographic rupture,
        ``lon=`` and ``lat=`` (degrees), a list of sites.
    sites
        Or an :class:`orvika.Sites` (also as the second argument): a list,
        or a grid (``Sites.grid``, taken as the regular grid of its axes),
        with its ``V_S30``; its ``F_VS`` and ``Z1`` must each be one value,
        as a field's scenario has one of each.
    PERIOD : s
        The periods: table periods 0.01 to 10 s, or -1 (taken as 0.01 s in
        the correlations); -2, which has no period, is refused.
    M, F_RV, F_NM, F_VS, Z1
        One value each for every site, as :func:`orvika.ground_motion_map`
        (``F_VS`` 0 and ``Z1`` -999, the default from V_S30, unless given).
    V_S30 : m/s
        One value, or one for each site (the grid's shape for a grid);
        from ``sites`` when they are given.
    n
        How many realizations, 1 or more; they are numbered from
        ``first_realization``, and realization k is the same bits whatever
        ``n`` and ``first_realization`` around it.
    seed
        0 to 2^64 - 1: the Philox key.
    vs30_clustered
        The spatial range of clustered V_S30 below 1 s.
    truncation
        None, or n > 0: the independent normals are drawn from the normal
        truncated at +-n (through the inverse distribution function, so the
        draws stay deterministic) before they are correlated. Their
        variance then falls below 1 (0.9733 at n = 3); the correlated values
        are not bounded by n.
    method
        ``"cholesky"``: the Cholesky factor of the sites' correlation, at
        most 20,000 sites (a list or a grid). ``"circulant"``: circulant
        embedding with an FFT, a regular grid only, the embedding padded
        until every eigenvalue is 0 or more, up to 2^24 points. ``"auto"``:
        circulant for a grid, Cholesky for a list. A case beyond a method's
        limit is refused with a ValueError that names the other.
    threads
        As for :func:`orvika.evaluate`; the bits do not depend on it.
    chunks
        Realizations per chunk: the field variables are then dask arrays,
        one task per chunk, drawn from the one factorisation (pickled to
        the workers of a ``distributed`` cluster) with the same bits as in
        this process.

    Returns
    -------
    xarray.Dataset
        ``PSA`` (g) and ``within_event`` over (realization, PERIOD, site) or
        (realization, PERIOD, north, east); ``between_event`` over
        (realization, PERIOD); the record step's ``median_PSA``, ``NL0``,
        ``Tau``, ``Sigma_N0``, ``Total_Sigma`` and ``status`` over (PERIOD,
        sites), all float32 but ``status``; PSA is NaN where a site's status
        is not ok. Every input, the seed and the method in ``attrs``.
    """
    import xarray as xr

    if not isinstance(rupture, Rupture):
        raise TypeError(f"ground_motion_fields needs an orvika.Rupture, not {type(rupture).__name__}")
    if method not in _METHODS:
        raise ValueError(f'method must be "auto", "cholesky" or "circulant", not {method!r}')
    n = _count("n", n, 1)
    first_realization = _count("first_realization", first_realization, 0)
    seed = _count("seed", seed, 0)
    if seed >= 2 ** 64:
        raise ValueError("seed must be below 2^64")
    if truncation is not None and not (np.isfinite(truncation) and truncation > 0):
        raise ValueError(f"truncation must be None or a number of standard deviations above 0, not {truncation!r}")
    if isinstance(east, Sites):
        if sites is not None:
            raise TypeError("ground_motion_fields got the sites twice")
        sites, east = east, None
    if sites is not None:
        if not isinstance(sites, Sites):
            raise TypeError(f"sites must be an orvika.Sites, not {type(sites).__name__}")
        if any(v is not None for v in (east, north, east_axis, north_axis, lon, lat, V_S30, F_VS, Z1)):
            raise TypeError("fields over orvika.Sites take V_S30, F_VS and Z1 from them, and no positions")
        if sites.geographic != rupture.geographic:
            raise TypeError("a geographic rupture's sites are lon and lat, a local one's east and north")
        for name in ("F_VS", "Z1"):
            if np.ndim(getattr(sites, name)) != 0 and np.unique(getattr(sites, name)).size > 1:
                raise ValueError(f"fields take one {name} for every site; these sites have several")
        F_VS = float(np.asarray(sites.F_VS).reshape(-1)[0])
        Z1 = float(np.asarray(sites.Z1).reshape(-1)[0])
        V_S30 = sites.V_S30
        if sites.is_grid:
            if sites.geographic:
                raise TypeError("a grid of lon and lat is not regular in km: give a list of sites, which "
                                "takes method=\"cholesky\"")
            east_axis, north_axis = sites.coords["east"], sites.coords["north"]
        elif sites.geographic:
            lon, lat = sites.x, sites.y
        else:
            east, north = sites.x, sites.y
    if V_S30 is None:
        raise TypeError("ground_motion_fields needs V_S30 (or sites=orvika.Sites(...))")
    F_VS = 0.0 if F_VS is None else F_VS
    Z1 = -999.0 if Z1 is None else Z1
    grid = east_axis is not None or north_axis is not None
    if grid:
        if east is not None or north is not None or lon is not None or lat is not None:
            raise TypeError("a grid is east_axis= and north_axis= alone")
        if rupture.geographic:
            raise TypeError("a geographic rupture's sites are lon= and lat=; a regular grid needs east_axis and "
                            "north_axis (km) around a rupture given by east and north")
        if east_axis is None or north_axis is None:
            raise TypeError("a grid needs both east_axis= and north_axis=")
        x_axis, y_axis = _axis("east_axis", east_axis), _axis("north_axis", north_axis)
        site_dims: tuple[str, ...] = ("north", "east")
        shape: tuple[int, ...] = (y_axis.size, x_axis.size)
        e, nn = x_axis, y_axis
    else:
        e2, n2 = _sites(rupture, east, north, lon, lat, "ground_motion_fields")
        if e2.ndim != 1:
            raise ValueError("a list of sites is one-dimensional: east and north (or lon and lat) of one length")
        e, nn = np.ascontiguousarray(e2, dtype=np.float64), np.ascontiguousarray(n2, dtype=np.float64)
        site_dims, shape = ("site",), (e.size,)
    periods = _periods(PERIOD)
    scenario = tuple(float(_one(name, v)) for name, v in
                     (("M", M), ("F_RV", F_RV), ("F_NM", F_NM), ("F_VS", F_VS), ("Z1", Z1)))
    velocity, _ = as_float32("V_S30", V_S30)
    velocity = np.ascontiguousarray(velocity.reshape(1) if velocity.ndim == 0
                                    else np.broadcast_to(velocity, shape).reshape(-1))
    cpus = thread_count(-1 if threads is None else threads, 1)

    factor = _orvika.factor_fields(e, nn, grid, periods, bool(vs30_clustered), method, cpus)
    cut = 0.0 if truncation is None else float(truncation)
    P, S = periods.size, int(np.prod(shape))
    field_shape = (P,) + shape

    if chunks is None:
        drawn = _orvika.draw_fields(factor, rupture._local(), scenario, periods, velocity, seed,
                                    first_realization, n, cut, cpus)
        eta = drawn[0].reshape(n, P)
        epsilon = drawn[1].reshape((n,) + field_shape)
        psa = drawn[2].reshape((n,) + field_shape)
        site_values = drawn[3:]
    else:
        size = _count("chunks", chunks, 1)
        site_values = _orvika.draw_fields(factor, rupture._local(), scenario, periods, velocity, seed,
                                          first_realization, 1, cut, cpus)[3:]
        eta, epsilon, psa = _chunked(factor, rupture, scenario, periods, velocity, seed, first_realization, n,
                                     cut, size, P, field_shape)

    dims = ("realization", "PERIOD") + site_dims
    coords: dict[str, Any] = {
        "realization": ("realization", np.arange(first_realization, first_realization + n, dtype=np.int64)),
        "PERIOD": ("PERIOD", periods, {"units": "s"}),
    }
    unit = "degrees" if rupture.geographic else "km"
    if grid:
        coords["north"] = ("north", y_axis, {"units": "km"})
        coords["east"] = ("east", x_axis, {"units": "km"})
    elif rupture.geographic:
        coords["lon"] = ("site", np.asarray(lon, dtype=np.float64).reshape(-1), {"units": unit})
        coords["lat"] = ("site", np.asarray(lat, dtype=np.float64).reshape(-1), {"units": unit})
    else:
        coords["east"] = ("site", e, {"units": unit})
        coords["north"] = ("site", nn, {"units": unit})
    per_site = ("PERIOD",) + site_dims
    names = ("median_PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma")
    units = {"median_PSA": "g", "NL0": "1", "Tau": "ln units", "Sigma_N0": "ln units", "Total_Sigma": "ln units"}
    data: dict[str, Any] = {
        "PSA": (dims, psa, {"units": "g", "long_name": "ground motion of each realization"}),
        "between_event": (("realization", "PERIOD"), eta,
                          {"units": "1", "long_name": "eta, the standard normal between-event term"}),
        "within_event": (dims, epsilon, {"units": "1", "long_name": "epsilon, the standard normal within-event term"}),
    }
    for name, values in zip(names, site_values[:5]):
        data[name] = (per_site, values.reshape(field_shape), {"units": units[name]})
    data["status"] = (per_site, site_values[5].reshape(field_shape),
                      {"flag_values": np.arange(len(STATUS_NAMES), dtype=np.uint8),
                       "flag_meanings": " ".join(STATUS_NAMES)})
    if not grid:
        data["V_S30"] = ("site", np.broadcast_to(velocity, shape).astype(np.float32), {"units": "m/s"})
    attrs: dict[str, Any] = {
        "rupture": repr(rupture), "Z_TOR": rupture.Z_TOR, "DIP": rupture.DIP,
        "M": np.float32(scenario[0]), "F_RV": np.float32(scenario[1]), "F_NM": np.float32(scenario[2]),
        "F_VS": np.float32(scenario[3]), "Z1": np.float32(scenario[4]),
        "n": n, "first_realization": first_realization, "seed": str(seed),
        "vs30_clustered": int(bool(vs30_clustered)), "truncation": "none" if truncation is None else float(truncation),
        "method": factor.method, "random_numbers": "Philox4x64-10, key (seed, 0)",
        "model": "ln PSA + (1 + NL0) Tau between_event + Sigma_N0 within_event; Baker and Jayaram (2008) across "
                 "periods, Jayaram and Baker (2009) across sites, a linear model of coregionalisation for several "
                 "periods",
    }
    if velocity.size == 1:
        attrs["V_S30"] = velocity[0]
    if factor.method == "circulant":
        attrs["embedding"] = list(factor.embedding)
    return xr.Dataset(data, coords=coords, attrs=attrs)


def _draw_chunk(factor: Any, rupture: Rupture, scenario: tuple, periods: np.ndarray, velocity: np.ndarray,
                seed: int, first: int, n: int, cut: float) -> tuple[np.ndarray, np.ndarray, np.ndarray]:
    """One chunk of realizations, on one thread (the cluster's workers are
    the parallelism)."""
    drawn = _orvika.draw_fields(factor, rupture._local(), scenario, periods, velocity, seed, first, n, cut, 1)
    return drawn[0], drawn[1], drawn[2]


def _chunked(factor: Any, rupture: Rupture, scenario: tuple, periods: np.ndarray, velocity: np.ndarray,
             seed: int, first: int, n: int, cut: float, size: int, P: int,
             field_shape: tuple[int, ...]) -> tuple[Any, Any, Any]:
    import dask
    import dask.array as da

    shared = dask.delayed(factor, pure=True)
    etas, epsilons, psas = [], [], []
    for start in range(first, first + n, size):
        count = min(size, first + n - start)
        chunk = dask.delayed(_draw_chunk, pure=True, nout=3)(shared, rupture, scenario, periods, velocity, seed,
                                                              start, count, cut)
        etas.append(da.from_delayed(chunk[0], (count * P,), dtype=np.float32).reshape(count, P))
        epsilons.append(da.from_delayed(chunk[1], (count * int(np.prod(field_shape)),), dtype=np.float32)
                        .reshape((count,) + field_shape))
        psas.append(da.from_delayed(chunk[2], (count * int(np.prod(field_shape)),), dtype=np.float32)
                    .reshape((count,) + field_shape))
    return da.concatenate(etas), da.concatenate(epsilons), da.concatenate(psas)


def conditional_spectrum(
    *,
    PERIOD: npt.ArrayLike,
    T_star: float,
    epsilon: Optional[float] = None,
    M: Optional[float] = None,
    R_Rup: Optional[float] = None,
    R_JB: Optional[float] = None,
    R_x: Optional[float] = None,
    V_S30: float,
    F_VS: float = 0.0,
    Z1: float = -999.0,
    F_RV: float = 0.0,
    F_NM: float = 0.0,
    Z_TOR: float = 0.0,
    DIP: float = 90.0,
    source: Any = None,
    east: Optional[float] = None,
    north: Optional[float] = None,
    lon: Optional[float] = None,
    lat: Optional[float] = None,
    return_period: Optional[float] = None,
    level: Optional[float] = None,
    levels: Optional[npt.ArrayLike] = None,
    truncation: Optional[float] = None,
) -> Any:
    """The conditional spectrum: ln PSA at each period given its value at T*.

    For one scenario (``epsilon``, ``M``, ``R_Rup``, ``R_JB``, ``R_x`` and
    the site's values, named and defaulted as :func:`orvika.spectrum` takes
    them), at each period T of ``PERIOD`` (s), with the record step's PSA
    and Total_Sigma and rho = :func:`period_correlation` (T, T*)::

        mean_ln_PSA = ln PSA(T) + rho epsilon Total_Sigma(T)
        sd_ln_PSA   = Total_Sigma(T) sqrt(1 - rho^2)

    At T = T* the mean is the target ln PSA(T*) + epsilon Total_Sigma(T*)
    and the deviation exactly 0.

    From a hazard deaggregation (``source=``, an :class:`orvika.FaultSource`,
    the site ``east``, ``north`` or ``lon``, ``lat``, ``V_S30``, ``F_VS``,
    ``Z1``, and ``return_period=`` years or ``level=`` g): the exact
    conditional spectrum over the source's floating ruptures at the level
    y* of T* (for a return period, the uniform hazard level of T*'s curve
    over ``levels``, default 80 levels from 1e-4 to 10 g). With w_j each
    rupture's share of the rate of exceeding y* (the hazard's, with
    ``truncation``), eps_j = (ln y* - ln PSA_j(T*)) / sigma_j(T*),
    mu_j = ln PSA_j + rho eps_j sigma_j and s_j = sigma_j sqrt(1 - rho^2):
    the mean is sum w_j mu_j and the variance sum w_j (s_j^2 + (mu_j -
    mean)^2).

    ``T_star`` is a period of the table (-1 counts as 0.01 s); -2, which
    has no period, is refused.

    Returns
    -------
    xarray.Dataset
        Over ``PERIOD``: ``mean_ln_PSA`` (ln g) and ``sd_ln_PSA``, float64,
        and ``rho``; for one scenario also its ``PSA`` (g) and
        ``Total_Sigma``, for a source the ``rate`` of exceeding y* (1/yr),
        ``level`` y* and ``mean_epsilon``. The inputs in ``attrs``.
    """
    import xarray as xr

    periods = _periods(PERIOD)
    star = _one("T_star", T_star)
    coords = {"PERIOD": ("PERIOD", periods, {"units": "s"})}
    if source is not None:
        return _source_spectrum(source, periods, star, V_S30=V_S30, F_VS=F_VS, Z1=Z1, east=east, north=north,
                                lon=lon, lat=lat, return_period=return_period, level=level, levels=levels,
                                truncation=truncation, given=dict(epsilon=epsilon, M=M, R_Rup=R_Rup, R_JB=R_JB,
                                                                  R_x=R_x))
    if epsilon is None or M is None or R_Rup is None or R_JB is None or R_x is None:
        raise TypeError("a conditional spectrum of one scenario needs epsilon=, M=, R_Rup=, R_JB= and R_x= "
                        "(or source= for one from a hazard deaggregation)")
    values = {"M": M, "F_RV": F_RV, "F_NM": F_NM, "Z_TOR": Z_TOR, "DIP": DIP, "V_S30": V_S30, "F_VS": F_VS,
              "Z1": Z1, "R_Rup": R_Rup, "R_JB": R_JB, "R_x": R_x}
    record = np.zeros(12, dtype=np.float32)
    for k, name in enumerate(_orvika.record_fields):
        if name != "PERIOD":
            record[k] = _one(name, values[name])
    if not np.isfinite(epsilon):
        raise ValueError(f"epsilon must be a finite number of standard deviations, not {epsilon!r}")
    rho, mean, sd, psa, total = _orvika.conditional_spectrum(record, periods, float(star), float(epsilon))
    data = {
        "mean_ln_PSA": ("PERIOD", mean, {"units": "ln g"}),
        "sd_ln_PSA": ("PERIOD", sd, {"units": "ln units"}),
        "rho": ("PERIOD", rho, {"units": "1", "long_name": "period_correlation(PERIOD, T_star)"}),
        "PSA": ("PERIOD", psa, {"units": "g"}),
        "Total_Sigma": ("PERIOD", total, {"units": "ln units"}),
    }
    attrs: dict[str, Any] = {name: np.float32(record[k]) for k, name in enumerate(_orvika.record_fields)
                             if name != "PERIOD"}
    attrs.update({"T_star": star, "epsilon": float(epsilon)})
    return xr.Dataset(data, coords=coords, attrs=attrs)


def _source_spectrum(source: Any, periods: np.ndarray, star: np.float32, *, V_S30: float, F_VS: float, Z1: float,
                     east: Optional[float], north: Optional[float], lon: Optional[float], lat: Optional[float],
                     return_period: Optional[float], level: Optional[float], levels: Optional[npt.ArrayLike],
                     truncation: Optional[float], given: dict) -> Any:
    """The conditional spectrum over a fault source's ruptures."""
    import xarray as xr

    from orvika.hazard import FaultSource, _level_at_return_period, _plane_sites, _to_plane, _truncation

    if not isinstance(source, FaultSource):
        raise TypeError(f"source must be an orvika.FaultSource, not {type(source).__name__}")
    extra = [name for name, value in given.items() if value is not None]
    if extra:
        raise TypeError(f"a conditional spectrum from a source takes no {', '.join(extra)}: its ruptures give them")
    if (level is None) == (return_period is None):
        raise TypeError("a conditional spectrum from a source takes level= (g) or return_period= (years), one of them")
    x, y, kind = _plane_sites(source, east, north, lon, lat)
    if x.shape != (1,):
        raise ValueError("a conditional spectrum is of one site: east and north (or lon and lat) one value each")
    cut = _truncation(truncation)
    if return_period is not None:
        one_site = {"lon": lon, "lat": lat} if kind == "lonlat" else {"east": east, "north": north}
        at = _level_at_return_period(source, one_site, star, levels, return_period, "T_star",
                                     V_S30=V_S30, F_VS=F_VS, Z1=Z1, truncation=truncation)
    else:
        at = float(level)  # type: ignore[arg-type]
    e, n = _to_plane(source.rupture, x, y)
    rho, mean, sd, rate, mean_eps, count = _orvika.source_conditional_spectrum(
        source._tuple(), float(e[0]), float(n[0]), float(np.float32(V_S30)), float(np.float32(F_VS)),
        float(np.float32(Z1)), periods, float(star), at, cut)
    data = {
        "mean_ln_PSA": ("PERIOD", mean, {"units": "ln g"}),
        "sd_ln_PSA": ("PERIOD", sd, {"units": "ln units"}),
        "rho": ("PERIOD", rho, {"units": "1", "long_name": "period_correlation(PERIOD, T_star)"}),
        "rate": ((), rate, {"units": "1/yr", "long_name": "rate of exceeding the level at T_star"}),
        "level": ((), at, {"units": "g"}),
        "mean_epsilon": ((), mean_eps),
    }
    attrs: dict[str, Any] = {"source": repr(source), "T_star": star, "ruptures": int(count),
                             "V_S30": np.float32(V_S30), "F_VS": np.float32(F_VS), "Z1": np.float32(Z1),
                             "truncation": "none" if truncation is None else cut}
    if return_period is not None:
        attrs["return_period"] = float(return_period)
    return xr.Dataset(data, coords={"PERIOD": ("PERIOD", periods, {"units": "s"})}, attrs=attrs)
