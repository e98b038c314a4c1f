"""Sites: where a calculation's sites are and the ground each stands on.

One collection for every calculation over many sites (maps now): positions
as ``east``/``north`` (km, in the rupture's plane) or ``lon``/``lat``
(degrees), with ``V_S30``, ``F_VS`` and ``Z1`` each one value or one a site;
made from arrays, a DataFrame, a sites file (the library's C++ reader, the
one ``orvika-sites`` uses) or xarray DataArrays on a grid, which are aligned
by their coordinates, never by position.
"""

from __future__ import annotations

import os
from typing import IO, TYPE_CHECKING, Any, Literal, Optional, Union

import numpy as np
import numpy.typing as npt
import pandas as pd

from orvika import _orvika
from orvika._errors import SitesFileError
from orvika._inputs import as_float32

if TYPE_CHECKING:
    import xarray

#: How values on another grid reach the sites, when the caller asks for it.
Interpolation = Optional[Literal["nearest", "linear"]]

_VALUES = ("V_S30", "F_VS", "Z1")
_DEFAULTS = {"F_VS": 0.0, "Z1": -999.0}


def _is_dataarray(value: Any) -> bool:
    return type(value).__name__ == "DataArray" and hasattr(value, "dims") and hasattr(value, "coords")


def align(name: str, value: Any, dims: tuple[str, ...], axes: dict[str, np.ndarray],
          interp: Interpolation = None) -> Any:
    """``value`` as a float32 array over ``dims`` (or one value): a DataArray
    by its dimension names and coordinates, anything else as numpy
    broadcasts it. A DataArray whose dimensions or coordinates are not the
    sites' is refused, naming the dimension, unless ``interp`` says how to
    reach them (xarray's own ``sel(method="nearest")`` or ``interp``)."""
    if not _is_dataarray(value):
        a, _ = as_float32(name, value)
        if a.ndim == 0:
            return a
        shape = tuple(axes[d].size for d in dims)
        try:
            return np.broadcast_to(a, shape)
        except ValueError:
            raise ValueError(f"{name} of shape {a.shape} does not broadcast to the sites' "
                             f"{dict(zip(dims, shape))}") from None
    if interp not in (None, "nearest", "linear"):
        raise ValueError(f'interp must be None, "nearest" or "linear", not {interp!r}')
    extra = [str(d) for d in value.dims if d not in dims]
    if extra:
        raise ValueError(f"{name} has the dimension {extra[0]!r}, which the sites do not "
                         f"(their dimensions: {', '.join(dims)})")
    for dim in value.dims:
        axis = axes[str(dim)]
        if dim not in value.coords:
            raise ValueError(f"{name} has no {dim} coordinate: a DataArray is aligned by its "
                             "coordinates, never by position")
        here = np.asarray(value[dim].values, dtype=np.float64)
        if interp is None:
            at = pd.Index(here).get_indexer(axis) if pd.Index(here).is_unique else None
            if at is None:
                raise ValueError(f"{name}'s {dim} coordinate repeats values")
            missing = np.flatnonzero(at < 0)
            if missing.size:
                rounding = _rounding_words(name, str(dim), value[dim].dtype, here, axis[missing])
                if rounding:
                    raise ValueError(rounding)
                raise ValueError(
                    f"{name}'s {dim} coordinate does not hold the sites' {dim} {axis[missing[0]]!r} "
                    f"({missing.size} of {axis.size} missing: another spacing or a missing site); "
                    "pass interp=\"nearest\" or interp=\"linear\" to interpolate")
            value = value.isel({dim: at})
        elif interp == "nearest":
            value = value.sortby(dim).sel({dim: axis}, method="nearest")
        else:
            value = value.sortby(dim).interp({dim: axis})
    a, _ = as_float32(name, value.transpose(*[d for d in dims if d in value.dims]).values)
    # A dimension the DataArray lacks is one its values are the same along.
    lead = [d for d in dims if d in value.dims]
    order = [lead.index(d) if d in lead else None for d in dims]
    expanded = a.reshape([a.shape[k] if k is not None else 1 for k in order])
    return np.broadcast_to(expanded, tuple(axes[d].size for d in dims))


# Two coordinates this many float64 units in the last place apart or fewer
# are one value computed two ways (linspace against arange, a sum of steps).
_ROUNDING_ULPS = 64


def _rounding_words(name: str, dim: str, dtype: Any, here: np.ndarray, missing: np.ndarray) -> str:
    """Why the sites' coordinates ``missing`` are not among a DataArray's
    (``here``), when rounding alone keeps them apart: float32 coordinates,
    or values a few ulps from the sites'; "" when it is not that. The rule
    stays exact: this only names the cause."""
    advice = (f"pass the axes from the raster ({dim}={name}.{dim}.values, or leave the axes out and they "
              f"are taken from it), or interp=\"nearest\"")
    ordered = np.sort(here[np.isfinite(here)])
    if ordered.size:
        above = np.clip(np.searchsorted(ordered, missing), 0, ordered.size - 1)
        below = np.clip(above - 1, 0, ordered.size - 1)
        nearest = np.where(np.abs(ordered[below] - missing) <= np.abs(ordered[above] - missing),
                           ordered[below], ordered[above])
        with np.errstate(invalid="ignore"):
            ulps = np.abs(nearest - missing) / np.spacing(np.maximum(np.abs(nearest), np.abs(missing)))
        if (ulps <= _ROUNDING_ULPS).all():
            return (f"{name}'s {dim} coordinates differ from the sites' by rounding (up to {int(ulps.max())} "
                    f"units in the last place: the sites' {dim} {missing[0]!r} against {name}'s "
                    f"{float(nearest[0])!r}), and coordinates are matched exactly; {advice}")
    held = pd.Index(here.astype(np.float32))
    if held.is_unique and (held.get_indexer(missing.astype(np.float32)) >= 0).all():
        if np.dtype(dtype) == np.float32:
            cause = f"{name}'s {dim} coordinates are float32 (as netCDF files often hold them)"
        else:
            cause = f"{name}'s {dim} coordinates differ from the sites' by a rounding to float32"
        return (f"{cause}: the sites' {dim} {missing[0]!r} is {name}'s {float(np.float32(missing[0]))!r} "
                f"only after rounding to float32, and coordinates are matched exactly; {advice}")
    return ""


def _read_sites_file(source: Any) -> bytes:
    """The bytes of a path's file, or of what a file object holds from where
    it stands, up to a line the reader will refuse as too long: a file
    without line ends (``/dev/zero``) is not read whole."""
    if isinstance(source, (str, bytes, os.PathLike)):
        with open(source, "rb") as f:
            return _read_sites_from(f)
    if not hasattr(source, "read"):
        raise TypeError(f"Sites.from_csv takes a path or a file object, not {type(source).__name__}")
    return _read_sites_from(source)


def _read_sites_from(f: Any) -> bytes:
    pieces: list[bytes] = []
    held = line_start = 0  # bytes held, and where the open line starts
    while held - line_start <= _orvika.longest_sites_line and (piece := f.read(1 << 20)):
        if isinstance(piece, str):
            piece = piece.encode("utf-8")  # a text file's characters, as the file held them
        pieces.append(piece)
        if (at := piece.rfind(b"\n")) >= 0:
            line_start = held + at + 1
        held += len(piece)
    return b"".join(pieces)


def _source_name(source: Any) -> str:
    if isinstance(source, (str, bytes, os.PathLike)):
        return str(os.fsdecode(source))
    return str(getattr(source, "name", "<file object>"))


class Sites:
    """A collection of sites: positions, and the ground at each.

    Parameters (keywords only)
    ----------
    east, north : km
        Positions in the rupture's plane; or ``lon``, ``lat`` (degrees) for
        sites around a geographic rupture. One-dimensional, broadcast
        together: a list of sites (dimension ``site``).
    V_S30 : m/s
        One value for every site, or one a site.
    F_VS : flag, default 0
    Z1 : m, default -999 (the default from ``V_S30``)
    index
        Labels of the sites (the ``site`` coordinate of a map); default 0, 1, ...

    :meth:`grid` makes the sites of a grid of axes, with the values as
    arrays over it or as DataArrays aligned to it by their coordinates;
    :meth:`from_frame` and :meth:`from_csv` read the same columns from a
    DataFrame or a sites file. ``len(sites)`` is the number of sites.
    """

    __module__ = "orvika"

    def __init__(self, *, east: Optional[npt.ArrayLike] = None, north: Optional[npt.ArrayLike] = None,
                 lon: Optional[npt.ArrayLike] = None, lat: Optional[npt.ArrayLike] = None,
                 V_S30: npt.ArrayLike, F_VS: npt.ArrayLike = 0.0, Z1: npt.ArrayLike = -999.0,
                 index: Optional[npt.ArrayLike] = None) -> None:
        names = _position_names(east, north, lon, lat, "Sites")
        x, y = (east, north) if names == ("east", "north") else (lon, lat)
        xs, ys = np.broadcast_arrays(np.atleast_1d(np.asarray(x, dtype=np.float64)),
                                     np.atleast_1d(np.asarray(y, dtype=np.float64)))
        if xs.ndim != 1:
            raise ValueError(f"the positions of a list of sites are one-dimensional, not of shape {xs.shape}"
                             " (Sites.grid takes axes)")
        self.x_name, self.y_name = names
        self.dims: tuple[str, ...] = ("site",)
        labels = pd.RangeIndex(xs.size) if index is None else pd.Index(index)
        if len(labels) != xs.size:
            raise ValueError(f"index has {len(labels)} labels for {xs.size} sites")
        self.coords: dict[str, np.ndarray] = {"site": np.asarray(labels)}
        self.x, self.y = np.ascontiguousarray(xs), np.ascontiguousarray(ys)
        given = {"V_S30": V_S30, "F_VS": F_VS, "Z1": Z1}
        self._values = {name: align(name, given[name], self.dims, {"site": self.x}) for name in _VALUES}

    @classmethod
    def grid(cls, *, east: Optional[npt.ArrayLike] = None, north: Optional[npt.ArrayLike] = None,
             lon: Optional[npt.ArrayLike] = None, lat: Optional[npt.ArrayLike] = None,
             V_S30: Any, F_VS: Any = 0.0, Z1: Any = -999.0, interp: Interpolation = None) -> Sites:
        """The sites of the grid ``north`` x ``east`` (or ``lat`` x ``lon``).

        The axes are one-dimensional; when they are not given, the first
        DataArray among the values (V_S30, F_VS, Z1) with that dimension
        gives them: its coordinate, in its own order (a descending ``lat``
        stays descending, so the grid is laid out as the raster). Each
        value is one number, an array that broadcasts to (north, east), or
        an ``xarray.DataArray`` with those dimension names, taken by its
        coordinates: a descending ``lat`` or a transposed raster gives each
        site its own value. Coordinates that are not the grid's (another
        spacing, a missing site) are refused, naming the dimension, unless
        ``interp`` is ``"nearest"`` or ``"linear"``.
        """
        given = {"V_S30": V_S30, "F_VS": F_VS, "Z1": Z1}
        geographic = lon is not None or lat is not None or any(
            _is_dataarray(v) and "lat" in v.dims for v in given.values())
        x_name, y_name = ("lon", "lat") if geographic else ("east", "north")
        named = {"east": east, "north": north, "lon": lon, "lat": lat}
        axes: dict[str, np.ndarray] = {}
        for axis_name in (y_name, x_name):
            a = named[axis_name]
            if a is None:
                a = axis_from_values(axis_name, given)
                if a is None:
                    raise TypeError(f"Sites.grid needs the {axis_name} axis, or a DataArray with that coordinate")
            axes[axis_name] = axis_of(axis_name, a)
        self = cls.__new__(cls)
        self.x_name, self.y_name = x_name, y_name
        self.dims = (y_name, x_name)
        self.coords = {y_name: axes[y_name], x_name: axes[x_name]}
        self.x, self.y = np.meshgrid(axes[x_name], axes[y_name])
        self._values = {name: align(name, given[name], self.dims, axes, interp) for name in _VALUES}
        return self

    @classmethod
    def from_frame(cls, frame: pd.DataFrame) -> Sites:
        """The sites of a DataFrame's rows: columns ``east`` and ``north`` (or
        ``lon`` and ``lat``), ``V_S30``, and optionally ``F_VS`` and ``Z1``;
        the frame's index labels the sites."""
        if not isinstance(frame, pd.DataFrame):
            raise TypeError(f"Sites.from_frame takes a pandas DataFrame, not {type(frame).__name__}")
        if "V_S30" not in frame.columns:
            raise KeyError("Sites.from_frame: the frame has no V_S30 column")
        positions = {k: frame[k] for k in ("east", "north", "lon", "lat") if k in frame.columns}
        values = {k: frame[k] for k in _VALUES if k in frame.columns}
        return cls(**positions, **values, index=frame.index)

    @classmethod
    def from_csv(cls, path: Union[str, "os.PathLike[str]", IO[bytes], IO[str]], *,
                 geographic: bool = False) -> Sites:
        """A sites file, read by the library's reader (the one ``orvika-sites`` uses).

        ``path`` is a path, or a file object open for reading (binary or
        text), read from where it stands.

        A header line names the columns: ``east,north`` or ``lon,lat``, then
        any of ``V_S30``, ``F_VS``, ``Z1`` (commas, blanks or tabs between
        them); one site a line after it. ``#`` starts a comment; a line may
        end in CR LF, and a UTF-8 byte order mark may start the file. V_S30,
        F_VS and Z1 are read as the program reads a scenario value. A file
        without a header holds two numbers a line (``geographic`` says
        whether they are lon and lat) and optionally the site's V_S30.

        Raises :class:`orvika.SitesFileError` (a ValueError) naming the file,
        the line and the column that are wrong (also as its attributes
        ``lineno`` and ``column``).
        """
        text = _read_sites_file(path)
        name = _source_name(path)
        error, line, column, lon_lat, x, y, V_S30, F_VS, Z1 = _orvika.read_sites(text, bool(geographic))
        if error:
            raise SitesFileError(f"{name}: {error}", line or None, column or None)
        if V_S30.size == 0:
            raise SitesFileError(f"{name}: no V_S30 column", None, None)
        positions = {"lon": x, "lat": y} if lon_lat else {"east": x, "north": y}
        values = {name: a for name, a in (("F_VS", F_VS), ("Z1", Z1)) if a.size}
        return cls(**positions, V_S30=V_S30, **values)

    # What the sites are --------------------------------------------------------------

    @property
    def geographic(self) -> bool:
        """True for sites given by longitude and latitude."""
        return self.x_name == "lon"

    @property
    def is_grid(self) -> bool:
        return len(self.dims) == 2

    @property
    def shape(self) -> tuple[int, ...]:
        return tuple(self.x.shape)

    def __len__(self) -> int:
        return int(self.x.size)

    @property
    def V_S30(self) -> np.ndarray:
        """m/s, float32: one value, or one a site over :attr:`dims`."""
        return self._values["V_S30"]

    @property
    def F_VS(self) -> np.ndarray:
        return self._values["F_VS"]

    @property
    def Z1(self) -> np.ndarray:
        """m, float32; -999 or less asks for the default from V_S30."""
        return self._values["Z1"]

    def to_frame(self) -> pd.DataFrame:
        """One row per site: the positions and the three values."""
        columns = {self.x_name: self.x.reshape(-1), self.y_name: self.y.reshape(-1)}
        for name in _VALUES:
            columns[name] = np.broadcast_to(self._values[name], self.shape).reshape(-1)
        index = pd.Index(self.coords["site"], name="site") if not self.is_grid else None
        return pd.DataFrame(columns, index=index)

    def __repr__(self) -> str:
        n = len(self)
        what = f"a grid of {' x '.join(f'{len(self.coords[d])} {d}' for d in self.dims)}" if self.is_grid else \
            f"{n} {'site' if n == 1 else 'sites'}"
        return f"<orvika.Sites: {what}, by {self.x_name} and {self.y_name}>"


def _position_names(east: Any, north: Any, lon: Any, lat: Any, what: str) -> tuple[str, str]:
    local = east is not None or north is not None
    geographic = lon is not None or lat is not None
    if local == geographic or (local and (east is None or north is None)) or (
            geographic and (lon is None or lat is None)):
        raise TypeError(f"{what} needs east= and north= (km), or lon= and lat= (degrees)")
    return ("east", "north") if local else ("lon", "lat")


def axis_from_values(name: str, values: dict[str, Any]) -> Optional[np.ndarray]:
    """The axis ``name`` as the first DataArray among ``values`` (V_S30, F_VS,
    Z1) holds it, in its order (a descending ``lat`` stays descending, so the
    grid's rows are the raster's); None where none has that dimension with
    a coordinate."""
    for value in values.values():
        if _is_dataarray(value) and name in value.dims and name in value.coords:
            return np.asarray(value[name].values, dtype=np.float64)
    return None


def axis_of(name: str, value: Any) -> np.ndarray:
    a = np.asarray(value, dtype=np.float64)
    if a.ndim != 1:
        raise ValueError(f"{name} must be a one-dimensional axis, not of shape {a.shape}")
    return np.ascontiguousarray(a)
