"""evaluate follows numpy's broadcasting and dtype habits."""

from typing import Any

import numpy as np
import pandas as pd
import pytest

import orvika
from conftest import bits

# One valid scenario by keyword; each case below replaces some values.
BASE: dict[str, Any] = dict(PERIOD=0.2, M=6.5, F_RV=1.0, F_NM=0.0, Z_TOR=3.0, DIP=45.0, V_S30=760.0, F_VS=0.0,
            R_Rup=20.0, R_JB=18.5, R_x=18.5, Z1=-999.0)


def one(**values) -> np.ndarray:
    """PSA of one scenario, evaluated alone."""
    return orvika.evaluate(**{**BASE, **values}).PSA


SHAPE_CASES = [
    # (what is given, expected shape)
    ({}, ()),
    ({"M": [5.0, 6.0, 7.0]}, (3,)),
    ({"M": np.array([5.0, 6.0, 7.0]), "R_Rup": np.array([[20.0], [40.0]])}, (2, 3)),
    ({"PERIOD": orvika.PERIODS, "V_S30": np.array([[270.0], [760.0]])}, (2, 24)),
    ({"M": np.full((2, 1, 4), 6.0), "R_x": np.array([-5.0, 5.0, 9.0, 12.0])}, (2, 1, 4)),
    ({"M": [6.0], "R_x": [-5.0, 5.0, 9.0]}, (3,)),
    ({"M": np.array([[[7.0]]]), "R_Rup": [[20.0], [40.0]], "R_x": [1.0, 2.0, 3.0]}, (1, 2, 3)),
    ({"M": np.empty((0,))}, (0,)),
    ({"M": np.empty((3, 0))}, (3, 0)),
]


@pytest.mark.parametrize("given,shape", SHAPE_CASES)
def test_results_have_the_broadcast_shape_and_each_cell_its_scenario(given, shape):
    res = orvika.evaluate(**{**BASE, **given})
    for name in orvika.RESULT_COLUMNS + ("Z1", "status"):
        assert getattr(res, name).shape == shape, name
    arrays = {k: np.broadcast_to(np.asarray(v), shape) for k, v in given.items()}
    for index in np.ndindex(*shape):
        alone = one(**{k: a[index] for k, a in arrays.items()})
        assert bits(res.PSA[index]) == bits(alone)
    assert len(res.to_frame()) == int(np.prod(shape))


def test_shapes_that_do_not_broadcast_are_numpys_error():
    with pytest.raises(ValueError):
        orvika.evaluate(**{**BASE, "M": [5.0, 6.0], "R_Rup": [10.0, 20.0, 30.0]})


DTYPE_CASES = [
    # Every real dtype becomes float32 by one round-to-nearest cast.
    np.float64, np.float32, np.float16, np.int64, np.int32, np.uint8, np.int8,
]


@pytest.mark.parametrize("dtype", DTYPE_CASES)
def test_every_real_dtype_is_cast_once_to_float32(dtype):
    m = np.array([5, 6, 7], dtype=dtype)
    got = orvika.evaluate(**{**BASE, "M": m}).PSA
    want = orvika.evaluate(**{**BASE, "M": m.astype(np.float32)}).PSA
    np.testing.assert_array_equal(bits(got), bits(want))


def test_a_double_between_two_floats_rounds_to_the_nearest():
    # Just above the midpoint between two floats: a cast by truncation, or
    # through another precision, would take the lower one.
    low = np.float32(20.0)
    high = np.nextafter(low, np.float32(30.0))
    above_mid = (float(low) + float(high)) / 2 + 1e-12
    got = orvika.evaluate(**{**BASE, "R_Rup": above_mid}).PSA
    assert bits(got) == bits(one(R_Rup=high))
    assert bits(got) != bits(one(R_Rup=low))


def test_an_int_too_wide_for_float32_rounds_once_not_through_double():
    # 2**60 + 2**36 + 1 lies just above the midpoint of two floats, so it
    # rounds up; through a double it would first become the midpoint itself
    # and then round down, to the even one.
    v = np.array([2**60 + 2**36 + 1, 16777217], dtype=np.int64)
    frame = orvika.evaluate(**{**BASE, "R_Rup": v, "R_JB": 10.0, "R_x": 10.0},
                            errors="mask").to_frame()
    assert frame["R_Rup"].tolist() == [float(2**60 + 2**37), 16777216.0]


def test_bool_inputs_are_flags():
    got = orvika.evaluate(**{**BASE, "F_RV": True}).PSA
    assert bits(got) == bits(one(F_RV=1.0))


@pytest.mark.parametrize("bad", ["6.5", ["a", "b"], 1 + 2j, None])
def test_values_that_are_not_real_numbers_are_a_type_error(bad):
    with pytest.raises(TypeError):
        orvika.evaluate(**{**BASE, "M": bad})


@pytest.mark.parametrize("options,error", [
    ({"errors": "ignore"}, ValueError),
    ({"threads": 0}, ValueError),
    ({"threads": 1.5}, TypeError),
])
def test_bad_options_are_refused(options, error):
    with pytest.raises(error):
        orvika.evaluate(**BASE, **options)


def test_inputs_are_not_changed_and_results_are_ordinary_writable_arrays():
    m = np.array([5.0, 6.0])
    before = m.copy()
    res = orvika.evaluate(**{**BASE, "M": m})
    np.testing.assert_array_equal(m, before)
    for name in orvika.RESULT_COLUMNS + ("Z1",):
        a = getattr(res, name)
        assert type(a) is np.ndarray and a.flags.writeable and a.flags.c_contiguous, name
    res.PSA[0] = 1.0
    assert res.PSA[0] == 1.0 and res.to_frame()["PSA"][0] == 1.0


def test_default_z1_is_the_programs_and_is_what_the_results_show():
    # Values given for these velocities (the shortest decimals of the float).
    res = orvika.evaluate(**{**BASE, "V_S30": [270.0, 760.0, 0.0], "Z1": [-999.0, -1e6, -999.0]})
    assert res.Z1.tolist() == [np.float32(326.9575), np.float32(23.54487), np.float32(337.18387)]
    assert orvika.evaluate(**{**BASE, "Z1": -998.9}).Z1 == np.float32(-998.9)


def test_periods_and_coefficient_table():
    assert orvika.PERIODS.dtype == np.float32
    assert orvika.PERIODS[:3].tolist() == [-1.0, -2.0, np.float32(0.01)]
    assert orvika.PERIODS[-1] == 10.0 and len(orvika.PERIODS) == 24
    table = orvika.coefficients()
    assert table.shape == (24, 33)
    assert table.index[0] == 1 and table.index.name == "PeriodIndex"
    assert list(table.columns[:3]) == ["period", "ref_const", "rv_coef"]
    assert table.columns[-1] == "sigma_fvs"
    np.testing.assert_array_equal(table["period"].to_numpy(), orvika.PERIODS)
    # Row 1 (code -1) repeats row 3 (0.01 s) value for value.
    np.testing.assert_array_equal(table.iloc[0, 1:].to_numpy(), table.iloc[2, 1:].to_numpy())


SCALAR_CASES = [
    # One scenario of plain numbers takes a shorter path: the same outcome.
    ("R_Rup", 20.000001), ("R_Rup", np.float32(25.5)), ("R_Rup", np.float64(30.25)),
    ("R_Rup", 2**60 + 2**36 + 1), ("R_Rup", np.int64(40)), ("F_RV", True), ("M", 100.0),
    ("PERIOD", 0.015), ("Z1", -1e30), ("R_x", np.float16(3.5)),
]


@pytest.mark.parametrize("name,value", SCALAR_CASES)
def test_one_scenario_of_plain_numbers_is_the_arrays_first(name, value):
    alone = orvika.evaluate(**{**BASE, name: value}, errors="mask")
    array = orvika.evaluate(**{**BASE, name: np.array([value, value])}, errors="mask")
    assert alone.shape == ()
    for field in orvika.RESULT_COLUMNS + ("Z1", "status", "cosh_step", "cosh_argument"):
        a, b = getattr(alone, field), getattr(array, field)[0]
        assert a.shape == () and a.dtype == b.dtype, field
        assert (bits(a) == bits(b)) if a.dtype == np.float32 else (a == b), field
    assert alone.message(0) == array.message(0)
    pd.testing.assert_frame_equal(alone.to_frame(), array[:1].to_frame())
