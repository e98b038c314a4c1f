"""Ruptures, distances and maps as a user calls them: the map's values are
the C++ batch API's on each site's record, bit for bit; the distances hold
the program's checks on random ruptures; a map in tiles on a cluster of two
worker processes is the map in process."""

from __future__ import annotations

import math
import pickle

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import orvika
from conftest import batch_reference, bits

RUPTURE = orvika.Rupture(east=3.5, north=-2.0, strike=30.0, DIP=45.0, Z_TOR=2.0, length=60.0, width=20.0)
SCENARIO = dict(PERIOD=0.2, M=7.0, F_RV=1.0, F_NM=0.0, F_VS=0.0)


def site_records(ds, rupture: orvika.Rupture, V_S30) -> np.ndarray:
    """The (n, 12) float32 records of a map's sites, in file order."""
    n = ds["R_Rup"].size
    columns = {
        "PERIOD": ds.attrs["PERIOD"], "M": ds.attrs["M"], "F_RV": ds.attrs["F_RV"], "F_NM": ds.attrs["F_NM"],
        "Z_TOR": rupture.Z_TOR, "DIP": rupture.DIP, "V_S30": V_S30, "F_VS": ds.attrs["F_VS"], "Z1": ds.attrs["Z1"],
        "R_Rup": ds["R_Rup"].values, "R_JB": ds["R_JB"].values, "R_x": ds["R_x"].values,
    }
    return np.stack([np.broadcast_to(np.asarray(columns[name], dtype=np.float32), ds["R_Rup"].shape).reshape(n)
                     for name in orvika.RECORD_COLUMNS], axis=1)


@pytest.mark.parametrize("V_S30", [760.0, "per site"])
@pytest.mark.parametrize("scenario", [SCENARIO, dict(PERIOD=-1, M=5.5, F_RV=0, F_NM=1, F_VS=1, Z1=250.0)])
def test_every_map_value_is_the_batch_apis(V_S30, scenario):
    east = np.linspace(-90, 90, 61)
    north = np.linspace(-70, 70, 47)
    if V_S30 == "per site":
        V_S30 = 180.0 + 11.0 * (np.arange(east.size * north.size).reshape(north.size, east.size) % 97)
    ds = orvika.ground_motion_map(RUPTURE, east, north, V_S30=V_S30, **scenario)
    assert ds["PSA"].dims == ("north", "east") and ds["PSA"].shape == (47, 61)
    np.testing.assert_array_equal(ds["east"].values, east)
    np.testing.assert_array_equal(ds["north"].values, north)
    # The distances are rupture_distances' on the grid.
    grid_east, grid_north = np.meshgrid(east, north)
    d = orvika.rupture_distances(RUPTURE, grid_east, grid_north)
    for name in ("R_Rup", "R_JB", "R_x"):
        np.testing.assert_array_equal(bits(ds[name].values), bits(getattr(d, name)), err_msg=name)
    want = batch_reference(site_records(ds, RUPTURE, V_S30))
    for k, name in enumerate(orvika.RESULT_COLUMNS + ("Z1",)):
        np.testing.assert_array_equal(bits(ds[name].values.reshape(-1)), bits(want[:, k]), err_msg=name)
    np.testing.assert_array_equal(ds["status"].values.reshape(-1), want[:, 7].astype(np.uint8))
    assert ds["PSA"].attrs["units"] == "g" and ds["R_Rup"].attrs["units"] == "km"
    assert ds["Total_Sigma"].attrs["units"] == "ln units"


def test_the_map_is_evaluate_on_its_scenarios():
    east = np.linspace(-50, 50, 21)
    north = np.linspace(-30, 30, 13)
    ds = orvika.ground_motion_map(RUPTURE, east, north, V_S30=400, **SCENARIO)
    res = orvika.evaluate(**SCENARIO, Z_TOR=RUPTURE.Z_TOR, DIP=RUPTURE.DIP, V_S30=400, R_Rup=ds["R_Rup"].values,
                          R_JB=ds["R_JB"].values, R_x=ds["R_x"].values)
    for name in orvika.RESULT_COLUMNS:
        np.testing.assert_array_equal(bits(ds[name].values), bits(getattr(res, name)), err_msg=name)


def test_quantiles_and_exceedance():
    east = np.linspace(-100, 100, 41)
    ds = orvika.ground_motion_map(RUPTURE, east, east, V_S30=760, quantiles=[0.16, 0.5, 0.84],
                                  exceedance=[0.05, 0.2], **SCENARIO)
    q = ds["PSA_quantile"]
    assert q.dims == ("quantile", "north", "east")
    np.testing.assert_array_equal(ds["quantile"].values, [0.16, 0.5, 0.84])
    # The median quantile is the median; the spread is exp(z sigma) around it.
    np.testing.assert_array_equal(bits(q.sel(quantile=0.5).values), bits(ds["PSA"].values))
    z = 0.9944578832097535  # the standard normal quantile of 0.84
    np.testing.assert_allclose(q.sel(quantile=0.84).values,
                               ds["PSA"].values * np.exp(z * ds["Total_Sigma"].values.astype(np.float64)),
                               rtol=2e-7)
    p = ds["exceedance_probability"]
    assert p.dims == ("level", "north", "east")
    sigma = ds["Total_Sigma"].values.astype(np.float64)
    lift = np.log(np.float32(0.2) / ds["PSA"].values.astype(np.float64)) / sigma
    want = 0.5 * np.vectorize(math.erfc)(lift / math.sqrt(2))
    np.testing.assert_allclose(p.sel(level=np.float32(0.2)).values, want, rtol=1e-6, atol=1e-30)
    # A higher level is exceeded less often.
    assert (p.values[1] <= p.values[0]).all()


def test_a_period_the_model_lacks_raises_or_masks():
    with pytest.raises(ValueError, match=r"site \(north=-10.0, east=-10.0\): PERIOD 0.015 s is not one of"):
        orvika.ground_motion_map(RUPTURE, [-10, 0], [-10, 0], PERIOD=0.015, M=6, F_RV=0, F_NM=0, V_S30=760,
                                 F_VS=0, errors="raise")
    ds = orvika.ground_motion_map(RUPTURE, [-10, 0], [-10, 0], PERIOD=0.015, M=6, F_RV=0, F_NM=0, V_S30=760,
                                  F_VS=0, quantiles=[0.5])
    assert (ds["status"].values == orvika.Status.period_not_in_table.code).all()
    assert ds["status"].attrs["flag_meanings"].split()[2] == "period_not_in_table"
    assert np.isnan(ds["PSA"].values).all() and np.isnan(ds["PSA_quantile"].values).all()
    assert np.isfinite(ds["R_Rup"].values).all()


@pytest.mark.parametrize("call, error, words", [
    (lambda: orvika.Rupture(east=0, north=0, strike=0, DIP=95, Z_TOR=0, length=1, width=1), ValueError, "DIP"),
    (lambda: orvika.Rupture(east=0, north=0, strike=0, DIP=45, Z_TOR=-1, length=1, width=1), ValueError,
     "Z_TOR"),
    (lambda: orvika.Rupture(east=0, north=0, strike=0, DIP=45, Z_TOR=0, length=-1, width=1), ValueError,
     "length"),
    (lambda: orvika.Rupture(east=0, strike=0, DIP=45, Z_TOR=0, length=1, width=1), TypeError, "north"),
    (lambda: orvika.Rupture(east=0, north=0, lon=1, lat=2, strike=0, DIP=45, Z_TOR=0, length=1, width=1),
     TypeError, "lon"),
    (lambda: orvika.rupture_distances(RUPTURE, lon=1, lat=2), TypeError, "east and north"),
    (lambda: orvika.ground_motion_map(RUPTURE, [[1.0]], [1.0], V_S30=760, **SCENARIO), ValueError,
     "one-dimensional"),
    (lambda: orvika.ground_motion_map(RUPTURE, [1.0], [1.0], V_S30=760, **dict(SCENARIO, M=[6, 7])),
     ValueError, "M is one value"),
    (lambda: orvika.ground_motion_map(RUPTURE, [1.0, 2.0], [1.0], V_S30=[1, 2, 3], **SCENARIO), ValueError,
     "broadcast"),
])
def test_bad_arguments_are_named(call, error, words):
    with pytest.raises(error, match=words):
        call()


def test_distances_broadcast_and_a_vertical_fault_has_its_closed_form():
    fault = orvika.Rupture(east=0, north=0, strike=0, DIP=90, Z_TOR=0, length=40, width=15)
    east = np.array([-5.0, 0.0, 5.0, 3.0])[:, None]
    north = np.array([20.0, -4.0, 50.0])
    d = orvika.rupture_distances(fault, east, north)
    assert d.R_Rup.shape == d.R_JB.shape == d.R_x.shape == (4, 3)
    assert d.R_Rup.dtype == np.float32
    np.testing.assert_array_equal(d.R_x, np.broadcast_to(east, (4, 3)).astype(np.float32))
    np.testing.assert_array_equal(d.R_JB[:, 0], [5, 0, 5, 3])
    np.testing.assert_allclose(d.R_JB[3], [3, 5, math.hypot(3, 10)], rtol=1e-7)
    np.testing.assert_array_equal(d.R_Rup, d.R_JB)  # at the surface
    R_Rup, R_JB, R_x = orvika.rupture_distances(fault, 1.0, 2.0)  # unpacks; scalars give 0-d arrays
    assert R_Rup.shape == () and float(R_x) == 1.0


def test_geographic_sites_go_through_the_local_plane():
    rupture = orvika.Rupture(lon=138.0, lat=36.0, strike=45, DIP=60, Z_TOR=1, length=40, width=15)
    lon = np.linspace(137.5, 138.5, 11)
    lat = np.linspace(35.6, 36.4, 9)
    ds = orvika.ground_motion_map(rupture, lon=lon, lat=lat, V_S30=500, **SCENARIO)
    assert ds["PSA"].dims == ("lat", "lon") and ds["lon"].attrs["units"] == "degrees"
    grid_lon, grid_lat = np.meshgrid(lon, lat)
    d = orvika.rupture_distances(rupture, lon=grid_lon, lat=grid_lat)
    np.testing.assert_array_equal(bits(ds["R_Rup"].values), bits(d.R_Rup))
    # Due north of the rupture's first end by one degree of latitude: the
    # great-circle distance, the rupture running north-east from there.
    one = orvika.rupture_distances(rupture, lon=138.0, lat=37.0)
    arc = orvika.maps.EARTH_RADIUS_KM * math.pi / 180
    assert float(one.R_x) == pytest.approx(-arc * math.sin(math.pi / 4), rel=1e-6)
    with pytest.raises(TypeError, match="lon= and lat="):
        orvika.ground_motion_map(rupture, lon, lat, V_S30=500, **SCENARIO)


@settings(max_examples=200, deadline=None)
@given(strike=st.floats(-720, 720), DIP=st.floats(0, 90), Z_TOR=st.floats(0, 30),
       length=st.floats(0, 500), width=st.floats(0, 80),
       east=st.lists(st.floats(-1000, 1000), min_size=1, max_size=20),
       north=st.floats(-1000, 1000))
def test_random_ruptures_give_distances_the_program_takes(strike, DIP, Z_TOR, length, width, east, north):
    rupture = orvika.Rupture(east=1.0, north=-2.0, strike=strike, DIP=DIP, Z_TOR=Z_TOR, length=length,
                             width=width)
    d = orvika.rupture_distances(rupture, east, north)
    assert (d.R_JB <= d.R_Rup).all() and (d.R_Rup >= rupture.Z_TOR).all() and (d.R_JB >= 0).all()
    res = orvika.evaluate(PERIOD=1.0, M=6.5, F_RV=0, F_NM=0, Z_TOR=rupture.Z_TOR, DIP=rupture.DIP, V_S30=760,
                          F_VS=0, R_Rup=d.R_Rup, R_JB=d.R_JB, R_x=d.R_x)
    assert res.ok.all()


def test_ruptures_pickle_and_compare():
    back = pickle.loads(pickle.dumps(RUPTURE))
    assert back == RUPTURE and hash(back) == hash(RUPTURE) and repr(back) == repr(RUPTURE)
    assert back.DIP.dtype == np.float32
    assert pickle.loads(pickle.dumps(orvika.ground_motion_map)) is orvika.ground_motion_map


def test_tiles_on_a_local_cluster_are_the_map_in_process():
    distributed = pytest.importorskip("dask.distributed")
    east = np.linspace(-150, 150, 157)
    north = np.linspace(-100, 120, 131)
    V_S30 = 200.0 + (np.arange(north.size * east.size).reshape(north.size, east.size) % 600)
    options = dict(V_S30=V_S30, quantiles=[0.16, 0.84], exceedance=[0.1], **SCENARIO)
    want = orvika.ground_motion_map(RUPTURE, east, north, **options)
    lazy = orvika.ground_motion_map(RUPTURE, east, north, chunks=(40, 64), **options)
    assert lazy["PSA"].chunks == ((40, 40, 40, 11), (64, 64, 29))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster):
        got = lazy.compute()
    assert list(got.data_vars) == list(want.data_vars)
    for name in want.data_vars:
        np.testing.assert_array_equal(bits(got[name].values), bits(want[name].values), err_msg=name)


def test_geographic_tiles_in_process_are_the_whole_map():
    pytest.importorskip("dask")
    rupture = orvika.Rupture(lon=-118.5, lat=34.2, strike=290, DIP=40, Z_TOR=5, length=20, width=18)
    lon = np.linspace(-119.2, -117.8, 37)
    lat = np.linspace(33.6, 34.8, 29)
    want = orvika.ground_motion_map(rupture, lon=lon, lat=lat, V_S30=360, quantiles=[0.9], **SCENARIO)
    got = orvika.ground_motion_map(rupture, lon=lon, lat=lat, V_S30=360, quantiles=[0.9], chunks=10,
                                   **SCENARIO).compute(scheduler="synchronous")
    assert got["PSA"].dims == ("lat", "lon")
    for name in want.data_vars:
        np.testing.assert_array_equal(bits(got[name].values), bits(want[name].values), err_msg=name)
