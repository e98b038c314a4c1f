"""quantile, exceedance and epsilon of real evaluations, each within 1 ulp of
the float nearest to the exact formula (mpmath, 30 digits); evaluate_grid is
evaluate over the outer product, with its coordinates."""

from __future__ import annotations

import numpy as np
import pytest

import orvika
from conftest import bits, random_records

mpmath = pytest.importorskip("mpmath")
mpmath.mp.dps = 30


def nearest_float(x) -> np.float32:
    return np.float32(float(x))


def ulps_apart(a: np.float32, b: np.float32) -> int:
    """How many floats lie between a and b (both finite, same sign)."""
    return abs(int(np.float32(a).view(np.int32)) - int(np.float32(b).view(np.int32)))


@pytest.fixture(scope="module")
def evaluation() -> orvika.Evaluation:
    records = random_records(3000, seed=41)
    res = orvika.evaluate(dict(zip(orvika.RECORD_COLUMNS, records.T)), errors="mask")
    return res[res.ok][:400]


def exact_quantile(psa, sigma, p):
    z = mpmath.sqrt(2) * mpmath.erfinv(2 * mpmath.mpf(p) - 1)
    return mpmath.mpf(float(psa)) * mpmath.exp(z * mpmath.mpf(float(sigma)))


def exact_epsilon(psa, sigma, level):
    return mpmath.log(mpmath.mpf(float(level)) / mpmath.mpf(float(psa))) / mpmath.mpf(float(sigma))


def exact_exceedance(psa, sigma, level):
    return mpmath.erfc(exact_epsilon(psa, sigma, level) / mpmath.sqrt(2)) / 2


@pytest.mark.parametrize("p", [1e-6, 0.02, 0.16, 0.5, 0.84, 0.975, 0.999999])
def test_quantile_within_one_ulp_of_the_exact_value(evaluation, p):
    got = evaluation.quantile(p)
    assert got.dtype == np.float32 and got.shape == evaluation.shape
    for psa, sigma, q in zip(evaluation.PSA, evaluation.Total_Sigma, got):
        assert ulps_apart(q, nearest_float(exact_quantile(psa, sigma, p))) <= 1


@pytest.mark.parametrize("factor", [1e-3, 0.5, 0.999, 1.0, 1.5, 10.0, 1e3])
def test_exceedance_and_epsilon_within_one_ulp(evaluation, factor):
    level = (evaluation.PSA * np.float32(factor)).astype(np.float32)
    exceed, eps = evaluation.exceedance(level), evaluation.epsilon(level)
    for psa, sigma, lv, e, x in zip(evaluation.PSA, evaluation.Total_Sigma, level, exceed, eps):
        assert ulps_apart(e, nearest_float(exact_exceedance(psa, sigma, lv))) <= 1
        want = nearest_float(exact_epsilon(psa, sigma, lv))
        assert x == want == 0 or ulps_apart(x, want) <= 1


def test_the_spread_broadcasts_and_is_nan_where_there_is_no_result():
    res = orvika.evaluate(PERIOD=[0.2, 0.015], M=6.5, F_RV=0, F_NM=0, Z_TOR=3, DIP=45, V_S30=760,
                          F_VS=0, R_Rup=20, R_JB=18, R_x=18, errors="mask")
    q = res.quantile([[0.16], [0.5], [0.84]])
    assert q.shape == (3, 2)
    assert bits(q[1, 0]) == bits(res.PSA[0])  # the median
    assert np.isnan(q[:, 1]).all()
    assert np.isnan(res.quantile(1.0)).all() and np.isnan(res.exceedance(-1.0)).all()
    assert res.exceedance(res.PSA[0])[0] == np.float32(0.5)


def test_evaluate_grid_is_evaluate_over_the_outer_product():
    xr = pytest.importorskip("xarray")
    periods = orvika.PERIODS[orvika.PERIODS > 0]
    M = [5.0, 6.5, 7.5]
    R = np.array([5.0, 20.0, 80.0, 200.0])
    ds = orvika.evaluate_grid(PERIOD=periods, M=M, V_S30=400.0, F_VS=1, Z_TOR=2.0,
                              R_Rup=R, R_JB=xr.DataArray(R * 0.9, dims="R_Rup"), R_x=10.0)
    assert dict(ds.sizes) == {"PERIOD": 22, "M": 3, "R_Rup": 4}
    assert ds.PSA.dims == ("PERIOD", "M", "R_Rup") and ds.PSA.attrs["units"] == "g"
    assert ds.PERIOD.values.tolist() == orvika.PERIOD_DECIMALS[2:].tolist()
    want = orvika.evaluate(PERIOD=periods[:, None, None], M=np.array(M)[:, None], V_S30=400.0,
                           F_VS=1, Z_TOR=2.0, F_RV=0, F_NM=0, DIP=90, R_Rup=R, R_JB=R * 0.9,
                           R_x=10.0)
    for name in orvika.RESULT_COLUMNS + ("Z1",):
        np.testing.assert_array_equal(bits(ds[name].values), bits(getattr(want, name)), err_msg=name)
    one = ds.sel(PERIOD=0.2, M=6.5, R_Rup=20.0)
    assert one.PSA.item() == want.PSA[8, 1, 1]  # 0.2 s is the ninth spectral period
    assert ds.status.attrs["flag_meanings"].split()[0] == "ok" and (ds.status == 0).all()
