"""Hazard from a fault as a user calls it: the curves are the C++ library's
bits (in process, on any number of threads and on a cluster of worker
processes), the distributions give the worked rates, the UHS gives back 1/R,
the deaggregation holds the curve's rate, and bad input is refused in words."""

from __future__ import annotations

import math
import os
import pickle
import subprocess

import numpy as np
import pytest

import orvika


def fault(**kw) -> orvika.FaultSource:
    rupture = orvika.Rupture(east=2.0, north=-3.0, strike=30.0, DIP=50.0, Z_TOR=1.0, length=30.0, width=12.0)
    args = dict(F_RV=1.0, magnitudes=orvika.TruncatedExponential(5.0, 7.0, 1.0, rate=0.05, bin_width=0.2),
                spacing=2.0)
    args.update(kw)
    return orvika.FaultSource(rupture, **args)


def sites(n: int) -> tuple[np.ndarray, np.ndarray, np.ndarray]:
    t = np.arange(n, dtype=np.float64)
    east = 10.0 + (1.0 + 2.0 * t) * np.cos(1.3 * t)
    north = 5.0 + (1.0 + 2.0 * t) * np.sin(1.3 * t)
    return east, north, (180.0 + np.fmod(97.0 * t, 900.0)).astype(np.float32)


PERIODS = [-1.0, 0.01, 0.2, 1.0, 3.0]
LEVELS = np.geomspace(1e-4, 4.0, 25)


def bits(a) -> np.ndarray:
    return np.ascontiguousarray(np.asarray(a, dtype=np.float64)).view(np.uint64)


def cxx_rates(source: orvika.FaultSource, east, north, V_S30, truncation=math.inf, threads=0) -> np.ndarray:
    """The C++ library's curves for the same case, from a program of its own."""
    r = source.rupture
    M, rate = source.distribution.magnitudes(source.area)
    words = [r.east, r.north, r.strike, float(r.DIP), float(r.Z_TOR), r.length, r.width,
             float(source.F_RV), float(source.F_NM), source.aspect_ratio, source.spacing,
             truncation, threads, len(M)]
    words += [x for pair in zip(M.tolist(), rate.tolist()) for x in pair]
    words += [len(east)] + [x for s in zip(east.tolist(), north.tolist(), V_S30.tolist()) for x in s]
    words += [len(PERIODS)] + [float(np.float32(p)) for p in PERIODS]
    words += [len(LEVELS)] + LEVELS.tolist()
    text = " ".join("inf" if w == math.inf else repr(float(w)) for w in words)
    done = subprocess.run([os.environ["ORVIKA_HAZARD_REFERENCE"]], input=text.encode(), capture_output=True,
                          check=True, timeout=120)
    return np.frombuffer(done.stdout, dtype=np.float64).reshape(len(east), len(PERIODS), len(LEVELS))


@pytest.mark.parametrize("truncation", [None, 3.0, 0.0])
def test_curves_are_the_libraries_bits(truncation):
    source = fault()
    east, north, V_S30 = sites(60)
    curves = orvika.hazard_curves(source, east=east, north=north, PERIOD=PERIODS, levels=LEVELS, V_S30=V_S30,
                                  truncation=truncation)
    want = cxx_rates(source, east, north, V_S30, math.inf if truncation is None else truncation)
    assert curves["rate"].dims == ("site", "PERIOD", "level")
    np.testing.assert_array_equal(bits(curves["rate"]), bits(want))
    # 1 - exp(-rate T) by the C library's expm1, as Python's math has it.
    np.testing.assert_array_equal(curves["poe"].values, -np.vectorize(math.expm1)(-want * 50.0))
    assert curves.attrs["investigation_time"] == 50.0
    assert curves.attrs["truncation"] == ("none" if truncation is None else truncation)
    assert curves.attrs["source"] == repr(source)
    np.testing.assert_array_equal(curves["V_S30"].values, V_S30)
    np.testing.assert_array_equal(curves["PERIOD"].values, np.float32(PERIODS))


def test_every_number_of_threads_gives_the_same_bits():
    source = fault()
    east, north, V_S30 = sites(300)
    one = orvika.hazard_curves(source, east=east, north=north, PERIOD=PERIODS, levels=LEVELS, V_S30=V_S30,
                               threads=1)
    for threads in (2, 5, None):
        many = orvika.hazard_curves(source, east=east, north=north, PERIOD=PERIODS, levels=LEVELS, V_S30=V_S30,
                                    threads=threads)
        np.testing.assert_array_equal(bits(many["rate"]), bits(one["rate"]))


def test_a_local_cluster_of_worker_processes_gives_the_same_bits():
    da = pytest.importorskip("dask.array")
    distributed = pytest.importorskip("dask.distributed")
    source = fault()
    east, north, V_S30 = sites(200)
    want = orvika.hazard_curves(source, east=east, north=north, PERIOD=PERIODS, levels=LEVELS, V_S30=V_S30)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster):
        lazy = orvika.hazard_curves(source, east=da.from_array(east, chunks=37), north=da.from_array(north, chunks=37),
                                    PERIOD=PERIODS, levels=LEVELS, V_S30=da.from_array(V_S30, chunks=50))
        assert lazy["rate"].chunks is not None
        got = lazy.compute()
    np.testing.assert_array_equal(bits(got["rate"]), bits(want["rate"]))
    np.testing.assert_array_equal(bits(got["poe"]), bits(want["poe"]))


def test_one_rupture_is_its_rate_times_the_normal_tail():
    rupture = orvika.Rupture(east=0.0, north=0.0, strike=90.0, DIP=60.0, Z_TOR=2.0, length=20.0, width=5.0)
    source = orvika.FaultSource(rupture, magnitudes=orvika.SingleMagnitude(6.0, rate=0.01), aspect_ratio=4.0)
    assert len(source.ruptures()) == 1
    east, north, V_S30 = sites(8)
    curves = orvika.hazard_curves(source, east=east, north=north, PERIOD=0.2, levels=LEVELS, V_S30=V_S30)
    d = orvika.rupture_distances(rupture, east, north)
    res = orvika.evaluate(PERIOD=0.2, M=6.0, F_RV=0, F_NM=0, Z_TOR=2.0, DIP=60.0, V_S30=V_S30, F_VS=0,
                          R_Rup=d.R_Rup, R_JB=d.R_JB, R_x=d.R_x)
    # In the C library's logarithm, as Python's math has it (numpy's own may
    # differ in the last bit).
    log = np.vectorize(math.log)
    eps = (log(LEVELS)[None, :] - log(res.PSA.astype(np.float64))[:, None]) / res.Total_Sigma[:, None]
    q = 0.5 * np.array([[math.erfc(e / math.sqrt(2.0)) for e in row] for row in eps])
    # The library's own erfc, within 1e-14 of the C library's where they are not 0.
    np.testing.assert_allclose(curves["rate"].values[:, 0, :], 0.01 * q, rtol=1e-14, atol=1e-300)


def test_ruptures_frame_and_the_worked_moment_rates():
    frame = fault().ruptures()
    assert list(frame.columns) == ["M", "rate", "east", "north", "Z_TOR", "length", "width", "along_strike",
                                   "down_dip"]
    np.testing.assert_allclose(frame.groupby("M")["rate"].sum().sum(), 0.05, rtol=1e-13)
    rupture = orvika.Rupture(east=0.0, north=0.0, strike=0.0, DIP=90.0, Z_TOR=0.0, length=25.0, width=12.0)
    for M, rate in ((6.5, 0.0028528), (6.0, 0.016043)):
        source = orvika.FaultSource(rupture, magnitudes=orvika.SingleMagnitude(M, slip_rate=2.0))
        assert source.magnitudes()["rate"][0] == pytest.approx(rate, abs=5e-7)  # the digits given
    table = orvika.Tabulated([6.8, 7.0], [1.0, 2.0], slip_rate=1.0)
    scaled = orvika.FaultSource(rupture, magnitudes=table).magnitudes()["rate"]
    assert scaled[1] / scaled[0] == pytest.approx(2.0, rel=1e-14)
    normal = orvika.TruncatedNormal(6.5, 0.2, 6.0, 7.0, rate=0.01)
    assert normal.magnitudes()[1].sum() == pytest.approx(0.01, rel=1e-14)


def test_geographic_sites_are_the_projected_ones():
    local = fault()
    geographic = orvika.FaultSource(
        orvika.Rupture(lon=138.0, lat=36.0, strike=30.0, DIP=50.0, Z_TOR=1.0, length=30.0, width=12.0),
        F_RV=1.0, magnitudes=local.distribution, spacing=2.0)
    lon = np.array([138.1, 138.3, 137.9])
    lat = np.array([36.05, 36.2, 35.9])
    curves = orvika.hazard_curves(geographic, lon=lon, lat=lat, PERIOD=[0.2], levels=LEVELS, V_S30=400)
    e, n = np.empty(3), np.empty(3)
    orvika._orvika.local_east_north(138.0, 36.0, lon, lat, e, n)
    plane = orvika.FaultSource(orvika.Rupture(east=0.0, north=0.0, strike=30.0, DIP=50.0, Z_TOR=1.0, length=30.0,
                                              width=12.0), F_RV=1.0, magnitudes=local.distribution, spacing=2.0)
    want = orvika.hazard_curves(plane, east=e, north=n, PERIOD=[0.2], levels=LEVELS, V_S30=400)
    np.testing.assert_array_equal(bits(curves["rate"]), bits(want["rate"]))
    np.testing.assert_array_equal(curves["lon"].values, lon)


def test_uniform_hazard_spectrum_gives_back_one_over_R():
    source = fault()
    east, north, V_S30 = sites(5)
    levels = np.geomspace(1e-3, 3.0, 60)
    curves = orvika.hazard_curves(source, east=east, north=north, PERIOD=PERIODS, levels=levels, V_S30=V_S30)
    uhs = orvika.uniform_hazard_spectrum(curves, return_period=[475, 2475])
    assert uhs["level"].dims == ("site", "PERIOD", "return_period")
    assert -1.0 not in uhs["PERIOD"].values  # the code rows are not spectral periods
    for s in range(5):
        for p, period in enumerate(uhs["PERIOD"].values):
            curve = curves["rate"].sel(PERIOD=period).values[s]
            for k, R in enumerate((475.0, 2475.0)):
                y = float(uhs["level"].values[s, p, k])
                if not np.isfinite(y):
                    assert curve[0] < 1 / R or curve[-1] > 1 / R
                    continue
                back = np.exp(np.interp(np.log(y), np.log(levels), np.log(curve)))
                assert back * R == pytest.approx(1.0, rel=1e-12)


def test_deaggregation_holds_the_curves_rate():
    source = fault()
    levels = np.array([0.05, 0.3])
    curve = orvika.hazard_curves(source, east=12.0, north=4.0, PERIOD=1.0, levels=levels, V_S30=300.0)
    for j, y in enumerate(levels):
        d = orvika.deaggregate(source, east=12.0, north=4.0, PERIOD=1.0, level=y, V_S30=300.0,
                               magnitude_bins=[5, 5.5, 6, 6.5, 7], distance="R_JB")
        assert d["rate"].dims == ("M", "R", "epsilon")
        assert float(d["total_rate"]) == float(curve["rate"].values[0, 0, j])
        assert float(d["rate"].sum()) == pytest.approx(float(d["total_rate"]), rel=1e-12)
        assert 5.0 <= float(d["mean_M"]) <= 7.0
        assert d["M_low"].values[0] == -np.inf and d["M_high"].values[-1] == np.inf
    at_R = orvika.deaggregate(source, east=12.0, north=4.0, PERIOD=1.0, return_period=475, V_S30=300.0)
    assert float(at_R["total_rate"]) * 475 == pytest.approx(1.0, rel=0.03)
    assert at_R.attrs["return_period"] == 475.0


def test_a_fault_source_pickles():
    source = fault()
    back = pickle.loads(pickle.dumps(source))
    assert back == source and repr(back) == repr(source)


@pytest.mark.parametrize("make, words", [
    (lambda: orvika.TruncatedExponential(7.0, 6.0, 1.0, rate=0.1), "not below m_max"),
    (lambda: orvika.TruncatedExponential(5.0, 7.0, -1.0, rate=0.1), "b is -1"),
    (lambda: orvika.TruncatedExponential(5.0, 7.0, 1.0, rate=-0.1), "rate is -0.1"),
    (lambda: orvika.TruncatedExponential(5.0, 6.0, 1.0, rate=0.1, bin_width=0.3), "does not divide"),
    (lambda: orvika.TruncatedExponential(5.0, 6.0, 1.0), "rate= (events a year) or slip_rate="),
    (lambda: fault(spacing=0.0), "spacing is 0"),
    (lambda: orvika.hazard_curves(fault(), east=0, north=0, PERIOD=0.2, levels=[], V_S30=400),
     "the list of levels is empty"),
    (lambda: orvika.hazard_curves(fault(), east=0, north=0, PERIOD=0.2, levels=[0.1, 0.0], V_S30=400),
     "level 1 is 0"),
    (lambda: orvika.hazard_curves(fault(), east=0, north=0, PERIOD=0.2, levels=[0.2, 0.1], V_S30=400),
     "strictly increasing"),
    (lambda: orvika.hazard_curves(fault(F_NM=1.0), east=0, north=0, PERIOD=0.2, levels=[0.1], V_S30=400),
     "F_RV and F_NM can not be 1 at the same time"),
    (lambda: orvika.hazard_curves(fault(), east=[0, 1], north=0, PERIOD=0.2, levels=[0.1], V_S30=[4, 5, 6]),
     "V_S30 has 3 values for 2 sites"),
    (lambda: orvika.deaggregate(fault(), east=0, north=0, PERIOD=0.2, level=0.1, V_S30=400, epsilon_bins=[1]),
     "epsilon_bins has 1 edges"),
])
def test_bad_input_is_refused_in_words(make, words):
    with pytest.raises((ValueError, TypeError)) as caught:
        make()
    assert words in str(caught.value)


def test_refused_scenarios_may_be_skipped_and_counted():
    curves = orvika.hazard_curves(fault(F_NM=1.0), east=[0, 5], north=0, PERIOD=0.2, levels=[0.1], V_S30=400,
                                  skip_invalid=True)
    assert curves.attrs["skipped"] == 2 * curves.attrs["ruptures"]
    assert (curves["rate"].values == 0).all()


def test_sites_give_the_keywords_bits_and_their_labels():
    source = fault()
    east, north, V_S30 = sites(12)
    want = orvika.hazard_curves(source, east=east, north=north, PERIOD=PERIODS, levels=LEVELS, V_S30=V_S30,
                                Z1=250.0)
    collection = orvika.Sites(east=east, north=north, V_S30=V_S30, Z1=250.0, index=[f"s{i}" for i in range(12)])
    got = orvika.hazard_curves(source, collection, PERIOD=PERIODS, levels=LEVELS)
    np.testing.assert_array_equal(bits(got["rate"]), bits(want["rate"]))
    assert list(got["site"].values) == [f"s{i}" for i in range(12)]
    one = orvika.Sites(east=east[3], north=north[3], V_S30=V_S30[3])
    d = orvika.deaggregate(source, sites=one, PERIOD=0.2, level=0.1)
    k = orvika.deaggregate(source, east=east[3], north=north[3], V_S30=V_S30[3], PERIOD=0.2, level=0.1)
    assert float(d["total_rate"]) == float(k["total_rate"])
    with pytest.raises(TypeError, match="takes the positions, V_S30, F_VS and Z1 from them"):
        orvika.hazard_curves(source, collection, PERIOD=0.2, levels=LEVELS, V_S30=400)
