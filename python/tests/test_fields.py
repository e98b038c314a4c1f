"""Ground-motion fields, their correlation models and conditional spectra,
as a user calls them."""

import pickle

import numpy as np
import pytest

import orvika

RUPTURE = orvika.Rupture(east=-10.0, north=10.0, strike=90.0, DIP=60.0, Z_TOR=2.0, length=20.0, width=12.0)
SITES = dict(east=[0.0, 5.0, 15.0, 0.0], north=[0.0, 0.0, 0.0, 30.0])
SCENARIO = dict(M=6.5, V_S30=400.0)


def fields(**kw):
    args = dict(SITES, PERIOD=[0.2, 1.0], n=6, seed=2027, **SCENARIO)
    args.update(kw)
    return orvika.ground_motion_fields(RUPTURE, **args)


def grid_fields(**kw):
    args = dict(east_axis=np.arange(0.0, 12.0, 1.5), north_axis=np.arange(-3.0, 6.0, 1.5), PERIOD=[0.2, 1.0, 3.0],
                n=5, seed=7, **SCENARIO)
    args.update(kw)
    return orvika.ground_motion_fields(RUPTURE, **args)


def philox_words(seed, counter):
    """numpy's Philox at `counter`: numpy advances its counter before each block."""
    value = sum(int(c) << (64 * i) for i, c in enumerate(counter)) - 1
    value %= 1 << 256
    start = np.array([(value >> (64 * i)) & (2 ** 64 - 1) for i in range(4)], dtype=np.uint64)
    return np.random.Philox(key=np.array([seed, 0], dtype=np.uint64), counter=start).random_raw(4)


def test_normals_are_the_inverse_normal_of_numpys_philox_words():
    from scipy.special import ndtri

    ds = orvika.ground_motion_fields(RUPTURE, east=[0.0], north=[0.0], PERIOD=[1.0], n=5, seed=99,
                                     first_realization=3, **SCENARIO)
    for r in range(3, 8):
        # eta at realization r: stream 1, period 0; epsilon: stream 0, basis 0, site 0.
        for variable, stream in (("between_event", 1), ("within_event", 0)):
            word = int(philox_words(99, (0, 0, r, stream))[0])
            expected = ndtri(((word >> 11) + 0.5) * 2.0 ** -53)
            got = float(ds[variable].sel(realization=r).values.reshape(-1)[0])
            assert got == np.float32(expected) or abs(got - expected) <= 1e-6 * abs(expected)


def test_the_bits_do_not_depend_on_the_threads_or_the_split_of_realizations():
    for make in (fields, grid_fields):
        whole = make(threads=1, n=8)
        spread = make(threads=None, n=8)
        part = make(first_realization=3, n=4)
        for name in ("PSA", "within_event", "between_event"):
            np.testing.assert_array_equal(whole[name].values, spread[name].values)
            np.testing.assert_array_equal(whole[name].sel(realization=slice(3, 6)).values, part[name].values)


def test_psa_is_the_median_moved_by_the_stored_terms():
    ds = fields(V_S30=200.0)
    p = 1.0 + ds.NL0.values.astype(np.float64)
    lift = p * ds.Tau.values * ds.between_event.values[:, :, None] + ds.Sigma_N0.values * ds.within_event.values
    expected = np.exp(np.log(ds.median_PSA.values.astype(np.float64)) + lift).astype(np.float32)
    np.testing.assert_allclose(ds.PSA.values, expected, rtol=2e-7)
    assert ds.median_PSA.values.shape == (2, 4)
    np.testing.assert_array_equal(
        ds.median_PSA.values[0, :3],
        orvika.ground_motion_map(RUPTURE, east=[0.0, 5.0, 15.0], north=[0.0], PERIOD=0.2, M=6.5, V_S30=200.0).PSA.values[0])


def test_the_dataset_holds_every_input_and_the_seed():
    ds = fields(truncation=3.0, vs30_clustered=True)
    for key in ("M", "F_RV", "F_NM", "F_VS", "Z1", "V_S30", "Z_TOR", "DIP", "rupture", "n", "seed", "truncation",
                "vs30_clustered", "method", "first_realization"):
        assert key in ds.attrs, key
    assert ds.attrs["seed"] == "2027" and ds.attrs["truncation"] == 3.0 and ds.attrs["method"] == "cholesky"
    assert ds.PSA.dims == ("realization", "PERIOD", "site")
    grid = grid_fields()
    assert grid.PSA.dims == ("realization", "PERIOD", "north", "east") and grid.attrs["method"] == "circulant"


def test_dask_chunks_on_a_cluster_of_processes_give_the_same_bits():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster):
        for make in (fields, grid_fields):
            here = make(n=7)
            there = make(n=7, chunks=3)
            assert hasattr(there.PSA.data, "dask")
            computed = there.compute()
            for name in ("PSA", "within_event", "between_event"):
                np.testing.assert_array_equal(here[name].values, computed[name].values)


def test_the_factorisation_pickles_to_the_same_draws():
    from orvika import _orvika

    factor = _orvika.factor_fields(np.array([0.0, 3.0]), np.array([0.0, 1.0]), False,
                                   np.array([0.5], dtype=np.float32), False, "auto", 2)
    again = pickle.loads(pickle.dumps(factor))
    args = (RUPTURE._local(), (6.5, 0.0, 0.0, 0.0, -999.0), np.array([0.5], dtype=np.float32),
            np.array([400.0], dtype=np.float32), 5, 0, 3, 0.0, 1)
    for a, b in zip(_orvika.draw_fields(factor, *args), _orvika.draw_fields(again, *args)):
        np.testing.assert_array_equal(a, b)


def test_correlation_functions_broadcast_and_match_the_formulas():
    np.testing.assert_allclose(orvika.period_correlation([0.5, 0.1], [1.0, 1.0]),
                               [0.7490206380670168, 0.27905447611989453], rtol=1e-14)
    assert orvika.period_correlation(2.0, 2.0) == 1.0
    assert np.isnan(orvika.period_correlation(0.001, 1.0))
    h = np.array([[0.0], [10.0]])
    np.testing.assert_allclose(orvika.spatial_correlation(h, [0.5, 2.0]),
                               np.exp(-3 * h / np.array([17.1, 29.4])), rtol=1e-14)
    np.testing.assert_allclose(orvika.spatial_correlation(10.0, 0.5, vs30_clustered=True), np.exp(-30 / 33.2),
                               rtol=1e-14)


def test_conditional_spectrum_is_the_target_at_t_star_with_no_deviation():
    cs = orvika.conditional_spectrum(PERIOD=[0.1, 0.2, 0.5, 1.0], T_star=0.2, epsilon=1.5, M=6.5, R_Rup=20.0,
                                     R_JB=15.0, R_x=10.0, V_S30=400.0, F_VS=1.0, Z1=800.0, F_RV=1.0, Z_TOR=3.0,
                                     DIP=45.0)
    at = cs.sel(PERIOD=np.float32(0.2))
    assert float(at.sd_ln_PSA) == 0.0
    assert float(at.mean_ln_PSA) == np.log(float(at.PSA)) + 1.5 * float(at.Total_Sigma)
    rho = orvika.period_correlation(np.asarray([0.1, 0.2, 0.5, 1.0]), 0.2)
    np.testing.assert_array_equal(cs.rho.values, rho)
    np.testing.assert_allclose(cs.sd_ln_PSA.values, cs.Total_Sigma.values * np.sqrt(1 - rho ** 2), rtol=1e-15)
    evaluated = orvika.evaluate(PERIOD=0.5, M=6.5, R_Rup=20.0, R_JB=15.0, R_x=10.0, V_S30=400.0, F_VS=1.0, Z1=800.0,
                                F_RV=1.0, F_NM=0.0, Z_TOR=3.0, DIP=45.0)
    assert float(cs.PSA.sel(PERIOD=np.float32(0.5))) == float(evaluated.PSA)


@pytest.mark.parametrize("change, words", [
    (dict(n=0), "n must be 1 or more"),
    (dict(method="fft"), "method must be"),
    (dict(PERIOD=[0.2, -2.0]), "-2 has no spectral period"),
    (dict(PERIOD=[0.11]), "not a period of the table"),
    (dict(truncation=-1.0), "truncation"),
    (dict(method="circulant"), "regular grid"),
])
def test_bad_input_is_refused_with_a_message(change, words):
    with pytest.raises((ValueError, TypeError), match=words):
        fields(**change)


def test_too_many_sites_for_cholesky_names_the_limit_and_circulant():
    many = np.arange(20001, dtype=np.float64)
    with pytest.raises(ValueError, match="20000 sites.*circulant"):
        orvika.ground_motion_fields(RUPTURE, east=many, north=many, PERIOD=[1.0], n=1, seed=1, method="cholesky",
                                    **SCENARIO)


def test_conditional_spectrum_refuses_the_code_without_a_period():
    with pytest.raises(ValueError, match="no spectral period"):
        orvika.conditional_spectrum(PERIOD=[0.1], T_star=-2.0, epsilon=1.0, M=6.5, R_Rup=20.0, R_JB=15.0, R_x=10.0,
                                    V_S30=400.0)


def test_conditional_spectrum_from_a_source_is_the_uniform_hazard_level_at_t_star():
    source = orvika.FaultSource(orvika.Rupture(east=0.0, north=0.0, strike=0.0, DIP=60.0, Z_TOR=1.0, length=40.0,
                                               width=15.0),
                                magnitudes=orvika.TruncatedExponential(5.0, 7.0, 1.0, rate=0.05))
    cs = orvika.conditional_spectrum(source=source, east=10.0, north=5.0, V_S30=400.0,
                                     PERIOD=[0.1, 0.5, 1.0], T_star=0.5, return_period=475.0)
    uhs = orvika.uniform_hazard_spectrum(
        orvika.hazard_curves(source, east=[10.0], north=[5.0], PERIOD=[0.5], levels=np.geomspace(1e-4, 10.0, 80),
                             V_S30=400.0), return_period=475.0)
    assert float(cs.level) == pytest.approx(float(uhs.level.values.reshape(-1)[0]), rel=1e-12)
    assert float(cs.mean_ln_PSA.sel(PERIOD=np.float32(0.5))) == pytest.approx(np.log(float(cs.level)), abs=1e-12)
    assert float(cs.sd_ln_PSA.sel(PERIOD=np.float32(0.5))) < 1e-7
    # The level is interpolated in (ln y, ln rate) between 80 levels: its own rate is within a percent of 1/R.
    assert float(cs.rate) == pytest.approx(1 / 475.0, rel=1e-2)
    with pytest.raises(TypeError, match="takes no epsilon"):
        orvika.conditional_spectrum(source=source, east=10.0, north=5.0, V_S30=400.0, PERIOD=[0.5], T_star=0.5,
                                    return_period=475.0, epsilon=1.0)


def test_fields_over_sites_are_those_over_their_positions():
    listed = orvika.Sites(east=SITES["east"], north=SITES["north"], V_S30=[300.0, 400.0, 500.0, 600.0])
    direct = fields(V_S30=[300.0, 400.0, 500.0, 600.0])
    for given in (dict(sites=listed), dict(east=listed)):
        args = dict(PERIOD=[0.2, 1.0], n=6, seed=2027, M=6.5)
        via = orvika.ground_motion_fields(RUPTURE, **given, **args)
        np.testing.assert_array_equal(via.PSA.values, direct.PSA.values)
    axes = dict(east=np.arange(0.0, 12.0, 1.5), north=np.arange(-3.0, 6.0, 1.5))
    grid = orvika.Sites.grid(**axes, V_S30=400.0)
    np.testing.assert_array_equal(
        orvika.ground_motion_fields(RUPTURE, sites=grid, PERIOD=[0.2, 1.0, 3.0], n=5, seed=7, M=6.5).PSA.values,
        grid_fields().PSA.values)
    several = orvika.Sites(east=[0.0, 1.0], north=[0.0, 0.0], V_S30=400.0, Z1=[100.0, 200.0])
    with pytest.raises(ValueError, match="one Z1"):
        orvika.ground_motion_fields(RUPTURE, sites=several, PERIOD=[1.0], n=1, seed=1, M=6.5)
