"""Sites as users hold them: a DataArray reaches each site by its coordinates,
never by position; a sites file, a frame and arrays give the same sites; a
list of sites, several periods, ε, and one-value probabilities and levels
are maps whose values are evaluate's at each site; a map survives netCDF bit
for bit."""

from __future__ import annotations

import io

import numpy as np
import pandas as pd
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import orvika
from conftest import bits

xr = pytest.importorskip("xarray")

GEOGRAPHIC = orvika.Rupture(lon=-118.5, lat=34.2, strike=120, DIP=40, Z_TOR=3, length=20, width=15)
LOCAL = orvika.Rupture(east=3.5, north=-2.0, strike=30.0, DIP=45.0, Z_TOR=2.0, length=60.0, width=20.0)
LON = np.linspace(-119, -118, 101)
LAT = np.linspace(33.8, 34.6, 81)
SCENARIO = dict(PERIOD=0.2, M=6.7, F_RV=1)


def at_site(rupture, V_S30, F_VS=0.0, Z1=-999.0, PERIOD=0.2, **where):
    """evaluate on one site's own scenario, the reference a map must give."""
    d = orvika.rupture_distances(rupture, **where)
    return orvika.evaluate(PERIOD=PERIOD, M=6.7, F_RV=1, F_NM=0, Z_TOR=rupture.Z_TOR, DIP=rupture.DIP,
                           V_S30=V_S30, F_VS=F_VS, Z1=Z1, R_Rup=d.R_Rup, R_JB=d.R_JB, R_x=d.R_x,
                           errors="mask")


def raster(lat):
    """The issue's V_S30 raster: 250 m/s south of 34.2, 760 north of it."""
    return np.where(lat[:, None] < 34.2, 250.0, 760.0) * np.ones(LON.size)


@pytest.mark.parametrize("layout", ["descending lat", "transposed", "both"])
def test_a_dataarray_is_taken_by_its_coordinates_not_its_position(layout):
    lat = LAT[::-1] if layout != "transposed" else LAT
    vs = xr.DataArray(raster(lat), dims=("lat", "lon"), coords={"lat": lat, "lon": LON})
    if layout != "descending lat":
        vs = vs.T
    ds = orvika.ground_motion_map(GEOGRAPHIC, lon=LON, lat=LAT, V_S30=vs, **SCENARIO)
    plain = orvika.ground_motion_map(GEOGRAPHIC, lon=LON, lat=LAT, V_S30=raster(LAT), **SCENARIO)
    for name in ("V_S30", "Z1", "PSA", "Total_Sigma"):
        np.testing.assert_array_equal(bits(ds[name].values), bits(plain[name].values), err_msg=name)
    # South of 34.2 the site stands on 250 m/s: its Z1 and PSA are 250's.
    site = ds.sel(lon=-118.5, lat=33.9, method="nearest")
    want = at_site(GEOGRAPHIC, 250.0, lon=float(site.lon), lat=float(site.lat))
    assert site.V_S30.item() == 250.0
    assert bits(site.Z1.values) == bits(want.Z1) and bits(site.PSA.values) == bits(want.PSA)
    assert site.Z1.item() != np.float32(23.54487)  # 760's default


@pytest.mark.parametrize("rupture, x, y, which", [
    (GEOGRAPHIC, "lon", "lat", "V_S30"),
    (LOCAL, "east", "north", "Z1"),
])
def test_a_rasters_coordinates_are_the_maps_axes_when_none_are_given(rupture, x, y, which):
    ys, xs = (LAT[::-1], LON) if rupture.geographic else (np.linspace(40, -40, 33), np.linspace(-50, 50, 41))
    values = np.where(ys[:, None] < ys.mean(), 250.0, 760.0) * np.ones(xs.size)
    if which == "Z1":
        values = values / 2  # depths (m) over a V_S30 of one value
    grid = xr.DataArray(values, dims=(y, x), coords={y: ys, x: xs})
    ground = {"V_S30": grid} if which == "V_S30" else {"V_S30": 400.0, "Z1": grid}
    ds = orvika.ground_motion_map(rupture, **ground, **SCENARIO)
    # The raster's own order: a descending axis stays descending.
    np.testing.assert_array_equal(ds[y].values, ys)
    np.testing.assert_array_equal(ds[x].values, xs)
    np.testing.assert_array_equal(ds[which].values, values.astype(np.float32))
    ascending = orvika.ground_motion_map(rupture, **{x: xs, y: np.sort(ys)}, **ground, **SCENARIO)
    for name in ("R_Rup", which, "Z1", "PSA", "status"):
        np.testing.assert_array_equal(bits(ds[name].values), bits(ascending[name].sortby(y, ascending=False).values),
                                      err_msg=name)
    # One axis given, the other from the raster; the given one wins.
    half = orvika.ground_motion_map(rupture, **{x: xs[::2]}, **ground, **SCENARIO)
    np.testing.assert_array_equal(half[x].values, xs[::2])
    np.testing.assert_array_equal(half[y].values, ys)
    # A given axis the raster lacks is refused as ever.
    with pytest.raises(ValueError, match=f"{which}'s {y} coordinate does not hold the sites' {y}"):
        orvika.ground_motion_map(rupture, **{y: np.linspace(ys.min(), ys.max(), 7)}, **ground, **SCENARIO)


def test_a_map_without_axes_or_a_raster_names_what_it_needs():
    with pytest.raises(TypeError, match=r"needs the lat= axis \(degrees\), or V_S30, F_VS or Z1 as an xarray"):
        orvika.ground_motion_map(GEOGRAPHIC, lon=LON, V_S30=raster(LAT), **SCENARIO)
    local = xr.DataArray(raster(LAT), dims=("north", "east"), coords={"north": LAT, "east": LON})
    with pytest.raises(TypeError, match=r"a geographic rupture's map takes lon= and lat= axes"):
        orvika.ground_motion_map(GEOGRAPHIC, east=LON, V_S30=local, **SCENARIO)
    # A raster on the other kind of position gives no axes.
    with pytest.raises(TypeError, match=r"needs the lon= axis"):
        orvika.ground_motion_map(GEOGRAPHIC, V_S30=local, **SCENARIO)


@pytest.mark.parametrize("other, words", [
    (dict(lat=np.linspace(33.8, 34.6, 41)), "'s lat coordinate does not hold the sites' lat"),   # another spacing
    (dict(lon=np.linspace(-119, -118, 101)[:-1]), "'s lon coordinate does not hold the sites' lon"),  # a missing site
])
def test_coordinates_that_are_not_the_maps_are_refused_naming_the_dimension(other, words):
    coords = {"lat": LAT, "lon": LON, **other}
    vs = xr.DataArray(raster(coords["lat"])[:, :coords["lon"].size], dims=("lat", "lon"), coords=coords)
    with pytest.raises(ValueError, match="V_S30" + words + r".*interp="):
        orvika.ground_motion_map(GEOGRAPHIC, lon=LON, lat=LAT, V_S30=vs, **SCENARIO)


@pytest.mark.parametrize("lat, words", [
    (LAT.astype(np.float32), r"V_S30's lat coordinates are float32 \(as netCDF files often hold them\): the "
                             r"sites' lat 33\.8 is V_S30's 33\.7999\d* only after rounding to float32"),
    (LAT.astype(np.float32).astype(np.float64), "V_S30's lat coordinates differ from the sites' by a rounding "
                                                "to float32"),
    (LAT + 3 * np.spacing(LAT) * (np.arange(LAT.size) % 2), r"V_S30's lat coordinates differ from the sites' "
                                                            r"by rounding \(up to 3 units in the last place"),
])
def test_coordinates_apart_only_by_rounding_are_refused_naming_the_rounding(lat, words):
    vs = xr.DataArray(raster(LAT), dims=("lat", "lon"), coords={"lat": lat, "lon": LON})
    with pytest.raises(ValueError, match=words + r".*coordinates are matched exactly; pass the axes from the raster "
                                          r"\(lat=V_S30\.lat\.values, or leave the axes out.*or interp=\"nearest\""):
        orvika.ground_motion_map(GEOGRAPHIC, lon=LON, lat=LAT, V_S30=vs, **SCENARIO)
    # Either way out gives the raster's values at its own coordinates.
    for ds in (orvika.ground_motion_map(GEOGRAPHIC, V_S30=vs, **SCENARIO),
               orvika.ground_motion_map(GEOGRAPHIC, lon=LON, lat=LAT, V_S30=vs, interp="nearest", **SCENARIO)):
        np.testing.assert_array_equal(ds.V_S30.values, raster(LAT).astype(np.float32))
        assert (ds.status == 0).all()


def test_a_dataarray_without_the_maps_dimensions_or_coordinates_is_refused():
    values = raster(LAT)
    with pytest.raises(ValueError, match="V_S30 has the dimension 'y'"):
        orvika.ground_motion_map(GEOGRAPHIC, lon=LON, lat=LAT, V_S30=xr.DataArray(values, dims=("y", "lon")),
                                 **SCENARIO)
    with pytest.raises(ValueError, match="V_S30 has no lat coordinate"):
        orvika.ground_motion_map(GEOGRAPHIC, lon=LON, lat=LAT,
                                 V_S30=xr.DataArray(values, dims=("lat", "lon"), coords={"lon": LON}), **SCENARIO)


@pytest.mark.parametrize("interp", ["nearest", "linear"])
def test_interpolation_is_xarrays_own_when_asked_for(interp):
    coarse_lat, coarse_lon = np.linspace(33.8, 34.6, 17)[::-1], np.linspace(-119, -118, 11)
    rng = np.random.default_rng(5)
    vs = xr.DataArray(rng.uniform(200, 900, (17, 11)), dims=("lat", "lon"),
                      coords={"lat": coarse_lat, "lon": coarse_lon})
    ds = orvika.ground_motion_map(GEOGRAPHIC, lon=LON, lat=LAT, V_S30=vs, interp=interp, **SCENARIO)
    ordered = vs.sortby("lat")
    want = (ordered.sel(lat=LAT, method="nearest").sel(lon=LON, method="nearest") if interp == "nearest"
            else ordered.interp(lat=LAT).interp(lon=LON))
    np.testing.assert_array_equal(ds.V_S30.values, want.values.astype(np.float32))
    assert (ds.status == 0).all()


def test_sites_from_a_file_a_frame_and_arrays_are_the_same(tmp_path):
    east, north = np.array([-30.0, 0.5, 12.25, 40.0]), np.array([5.0, -7.5, 0.0, 22.0])
    V_S30 = np.array([250, 760, 400, 1100], dtype=np.float32)
    Z1 = np.array([-999, 120, 300.5, -999], dtype=np.float32)
    path = tmp_path / "sites.csv"
    path.write_text("east,north,V_S30,Z1\n" + "".join(
        f"{east[k]},{north[k]},{V_S30[k]},{Z1[k]}\n" for k in range(4)))
    frame = pd.DataFrame({"east": east, "north": north, "V_S30": V_S30, "Z1": Z1}, index=list("abcd"))
    for sites in (orvika.Sites.from_csv(path), orvika.Sites.from_frame(frame),
                  orvika.Sites(east=east, north=north, V_S30=V_S30, Z1=Z1)):
        assert len(sites) == 4 and not sites.geographic
        np.testing.assert_array_equal(sites.x, east)
        np.testing.assert_array_equal(bits(sites.V_S30), bits(V_S30))
        np.testing.assert_array_equal(bits(sites.Z1), bits(Z1))
        assert sites.F_VS.ndim == 0 and sites.F_VS == 0
    assert list(orvika.Sites.from_frame(frame).coords["site"]) == list("abcd")


def test_a_sites_file_as_a_spreadsheet_saves_it_and_as_a_file_object_reads_to_the_same_sites(tmp_path):
    # "CSV UTF-8": a byte order mark, then CR LF lines.
    saved = b"\xef\xbb\xbfeast,north,V_S30\r\n-30,5,250\r\n0.5,-7.5,760\r\n"
    path = tmp_path / "saved.csv"
    path.write_bytes(saved)
    with open(path, "rb") as binary, open(path, encoding="utf-8", newline="") as text:
        for sites in (orvika.Sites.from_csv(path), orvika.Sites.from_csv(binary),
                      orvika.Sites.from_csv(text), orvika.Sites.from_csv(io.BytesIO(saved))):
            np.testing.assert_array_equal(sites.x, [-30.0, 0.5])
            np.testing.assert_array_equal(sites.V_S30, np.float32([250, 760]))
    with pytest.raises(orvika.SitesFileError, match=r"^<file object>: line 3, column 3 \(V_S30\): '7x'") as raised:
        orvika.Sites.from_csv(io.StringIO("east,north,V_S30\r\n1,2,3\r\n4,5,7x\r\n"))
    assert (raised.value.lineno, raised.value.column) == (3, 3)
    with pytest.raises(TypeError, match="a path or a file object"):
        orvika.Sites.from_csv(42)


@pytest.mark.parametrize("text, line, column, words", [
    ("east,north,V_S30\n1,2,760\n3,x,760\n", 3, 2, r"line 3, column 2 \(north\): 'x' is not a finite number"),
    ("lon,lat,vs30\n", 1, 3, "line 1, column 3: 'vs30' is not a column"),
    ("east,north,V_S30\n1,2\n", 2, 3, "line 2: 2 fields where the header names 3"),
    ("east,north\n1,2\n", 0, 0, "no V_S30 column"),
])
def test_a_bad_sites_file_is_named_by_line_and_column(tmp_path, text, line, column, words):
    path = tmp_path / "sites.csv"
    path.write_text(text)
    with pytest.raises(orvika.SitesFileError, match=words) as raised:
        orvika.Sites.from_csv(path)
    assert isinstance(raised.value, ValueError) and str(raised.value).startswith(str(path))
    assert (raised.value.lineno, raised.value.column) == (line or None, column or None)


def test_a_sites_file_without_line_ends_is_refused_without_reading_it_whole(tmp_path):
    long_line = tmp_path / "long.csv"
    long_line.write_bytes(b"east,north,V_S30\n1,2,760\n" + b"1" * 70000 + b"\n")
    for path, line in (("/dev/zero", 1), (long_line, 3)):
        with pytest.raises(orvika.SitesFileError, match=f"line {line}: longer than 65536 characters") as raised:
            orvika.Sites.from_csv(path)
        assert (raised.value.lineno, raised.value.column) == (line, None)


def test_a_list_of_sites_is_evaluate_at_each_site_on_its_own_ground():
    rng = np.random.default_rng(11)
    n = 500
    east, north = rng.uniform(-80, 80, n), rng.uniform(-80, 80, n)
    V_S30, F_VS = rng.uniform(150, 1500, n), rng.integers(0, 2, n)
    Z1 = np.where(rng.random(n) < 0.5, -999.0, rng.uniform(0, 900, n))
    sites = orvika.Sites(east=east, north=north, V_S30=V_S30, F_VS=F_VS, Z1=Z1, index=[f"s{k}" for k in range(n)])
    ds = orvika.ground_motion_map(LOCAL, sites, **SCENARIO)
    assert ds.PSA.dims == ("site",) and ds.site.values[3] == "s3"
    np.testing.assert_array_equal(ds.east.values, east)
    want = at_site(LOCAL, V_S30, F_VS, Z1, east=east, north=north)
    for name in orvika.RESULT_COLUMNS + ("Z1",):
        np.testing.assert_array_equal(bits(ds[name].values), bits(getattr(want, name)), err_msg=name)
    np.testing.assert_array_equal(ds.F_VS.values, F_VS.astype(np.float32))
    # Tiles of a list are the whole list's bits.
    pytest.importorskip("dask")
    lazy = orvika.ground_motion_map(LOCAL, sites=sites, chunks=64, **SCENARIO).compute(scheduler="synchronous")
    for name in ds.data_vars:
        np.testing.assert_array_equal(bits(lazy[name].values), bits(ds[name].values), err_msg=name)


def test_a_list_of_sites_names_the_site_that_fails():
    sites = orvika.Sites(east=[1.0, 2.0], north=[0.0, 0.0], V_S30=[760, np.nan], index=["near", "far"])
    with pytest.raises(ValueError, match=r"site 'far' \(east=2.0, north=0.0\): missing value"):
        orvika.ground_motion_map(LOCAL, sites, errors="raise", **SCENARIO)


def test_several_periods_are_a_dimension_each_slice_the_one_period_map():
    east = np.linspace(-50, 50, 21)
    periods = [0.01, 0.2, 1.0, -1.0]
    ds = orvika.ground_motion_map(LOCAL, east, east, V_S30=400, PERIOD=periods, M=6.7, F_RV=1,
                                  quantiles=[0.16, 0.84], exceedance=0.1)
    assert ds.PSA.dims == ("PERIOD", "north", "east") and ds.PERIOD.values.tolist() == periods
    assert ds.PSA_quantile.dims == ("quantile", "PERIOD", "north", "east")
    for period in periods:
        one = orvika.ground_motion_map(LOCAL, east, east, V_S30=400, PERIOD=period, M=6.7, F_RV=1,
                                       quantiles=[0.16, 0.84], exceedance=0.1)
        for name in one.data_vars:
            np.testing.assert_array_equal(bits(ds[name].sel(PERIOD=period).values) if "PERIOD" in ds[name].dims
                                          else bits(ds[name].values), bits(one[name].values), err_msg=name)


def test_epsilon_and_one_value_probabilities_and_levels():
    east = np.linspace(-50, 50, 11)
    ds = orvika.ground_motion_map(LOCAL, east, east, V_S30=400, quantiles=0.84, exceedance=0.2,
                                  epsilon=[0.1, 0.2], **SCENARIO)
    assert ds.PSA_quantile.dims == ("north", "east") and ds["quantile"].item() == 0.84
    assert ds.exceedance_probability.dims == ("north", "east") and ds["level"].item() == np.float32(0.2)
    assert ds.epsilon.dims == ("epsilon_level", "north", "east")
    grid_east, grid_north = np.meshgrid(east, east)
    res = at_site(LOCAL, 400.0, east=grid_east, north=grid_north)
    np.testing.assert_array_equal(bits(ds.PSA_quantile.values), bits(res.quantile(0.84)))
    np.testing.assert_array_equal(bits(ds.exceedance_probability.values), bits(res.exceedance(np.float32(0.2))))
    np.testing.assert_array_equal(bits(ds.epsilon.sel(epsilon_level=np.float32(0.1)).values),
                                  bits(res.epsilon(np.float32(0.1))))


@pytest.mark.parametrize("keyword, value", [
    ("quantiles", 0.0), ("quantiles", 1.0), ("quantiles", [0.5, 1.5]), ("quantiles", -0.1),
    ("quantiles", float("nan")), ("exceedance", 0.0), ("exceedance", [0.1, -1.0]), ("epsilon", float("inf")),
])
def test_a_probability_outside_0_1_or_a_level_not_above_0_is_refused(keyword, value):
    with pytest.raises(ValueError, match=f"{keyword}: .* is not a"):
        orvika.ground_motion_map(LOCAL, [0.0], [0.0], V_S30=400, **{keyword: value}, **SCENARIO)


def test_the_ground_is_in_every_map_and_one_value_inputs_in_its_attributes():
    ds = orvika.ground_motion_map(LOCAL, [0.0, 5.0], [1.0], V_S30=[300, 500], F_VS=1, Z1=150, **SCENARIO)
    np.testing.assert_array_equal(ds.V_S30.values, [[300, 500]])
    assert ds.F_VS.dims == ("north", "east") and (ds.F_VS == 1).all()
    assert ds.attrs["F_VS"] == 1 and ds.attrs["Z1"] == 150 and "V_S30" not in ds.attrs
    grid = orvika.evaluate_grid(PERIOD=0.2, M=[6, 7], V_S30=400, F_VS=1, R_Rup=20, R_JB=18,
                                R_x=xr.DataArray([18.0, 19.0], dims="M"))
    assert grid.attrs["V_S30"] == 400 and grid.attrs["F_VS"] == 1 and grid.attrs["Z1"] == -999
    assert grid.attrs["PERIOD"] == np.float32(0.2) and "M" not in grid.attrs
    np.testing.assert_array_equal(grid.R_x.values, [18.0, 19.0])


# netCDF-3 (scipy's engine) holds no 64-bit integers: a list's default site
# labels need netCDF-4.
@pytest.mark.parametrize("engine, grid", [("netcdf4", False), ("netcdf4", True), ("scipy", True)])
def test_a_map_round_trips_through_netcdf_bit_for_bit(tmp_path, engine, grid):
    pytest.importorskip("netCDF4" if engine == "netcdf4" else "scipy")
    if grid:
        sites = orvika.Sites.grid(east=[-20.0, 0.0, 35.0], north=[4.0, -9.0], V_S30=[[250, np.nan, 900]])
    else:
        sites = orvika.Sites(east=[-20.0, 0.0, 35.0], north=[4.0, 0.0, -9.0], V_S30=[250, np.nan, 900])
    ds = orvika.ground_motion_map(LOCAL, sites, PERIOD=[0.2, 0.015], M=6.7, F_RV=1, quantiles=[0.5, 0.9],
                                  exceedance=0.2, epsilon=[0.1])
    assert (ds.status == orvika.Status.missing_input.code).any() and np.isnan(ds.PSA.values).any()
    path = tmp_path / "map.nc"
    ds.to_netcdf(path, engine=engine)
    with xr.open_dataset(path, engine=engine) as back:
        assert set(back.variables) == set(ds.variables)
        for name in ds.variables:
            want, got = np.ascontiguousarray(ds[name].values), np.ascontiguousarray(back[name].values)
            assert got.dtype == want.dtype, name
            if want.dtype.kind == "f":
                want, got = want.view(f"u{want.itemsize}"), got.view(f"u{got.itemsize}")
            np.testing.assert_array_equal(got, want, err_msg=name)
        assert back.attrs["rupture"] == ds.attrs["rupture"] and back.attrs["M"] == ds.attrs["M"]


@settings(max_examples=40, deadline=None)
@given(order=st.permutations(range(9)), across=st.permutations(range(7)), transpose=st.booleans())
def test_any_order_of_a_rasters_coordinates_gives_the_same_map(order, across, transpose):
    lat, lon = np.linspace(33.9, 34.5, 9), np.linspace(-118.9, -118.1, 7)
    values = 200.0 + 10.0 * np.arange(63.0).reshape(9, 7)
    vs = xr.DataArray(values, dims=("lat", "lon"), coords={"lat": lat, "lon": lon}).isel(lat=list(order),
                                                                                     lon=list(across))
    ds = orvika.ground_motion_map(GEOGRAPHIC, lon=lon, lat=lat, V_S30=vs.T if transpose else vs, **SCENARIO)
    np.testing.assert_array_equal(ds.V_S30.values, values.astype(np.float32))
    want = orvika.ground_motion_map(GEOGRAPHIC, lon=lon, lat=lat, V_S30=values, **SCENARIO)
    np.testing.assert_array_equal(bits(ds.PSA.values), bits(want.PSA.values))
