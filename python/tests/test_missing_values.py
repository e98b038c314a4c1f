"""A missing value in any of numpy's or pandas' forms is a status of its own
(a missing Z1 the default); nullable columns and a Series' index are taken as
pandas users mean them."""

from __future__ import annotations

from typing import Any

import numpy as np
import pandas as pd
import pytest

import orvika
from conftest import bits
from orvika import Status

BASE: dict[str, Any] = dict(PERIOD=0.2, M=6.5, F_RV=1.0, F_NM=0.0, Z_TOR=3.0, DIP=45.0, V_S30=760.0, F_VS=0.0,
            Z1=-999.0, R_Rup=20.0, R_JB=18.0, R_x=18.0)

# Three scenarios, the second missing in the column under test, in every form.
FORMS = {
    "NaN in a float64 array": lambda v: np.array([v, np.nan, v]),
    "NaN in a float32 array": lambda v: np.array([v, np.nan, v], dtype=np.float32),
    "a masked element": lambda v: np.ma.array([v, 123.0, v], mask=[False, True, False]),
    "NA in a nullable Float64 Series": lambda v: pd.Series([v, None, v], dtype="Float64"),
    "NA in a nullable Int64 Series": lambda v: pd.Series([int(v), None, int(v)], dtype="Int64"),
}

INT_VALUED = {k for k, v in BASE.items() if float(v).is_integer()}


def cases():
    for name in orvika.RECORD_COLUMNS:
        for form in FORMS:
            if "Int64" in form and name not in INT_VALUED:
                continue
            yield name, form


@pytest.mark.parametrize("name,form", list(cases()))
def test_a_missing_value_is_missing_input_and_a_missing_z1_the_default(name, form):
    res = orvika.evaluate(**{**BASE, name: FORMS[form](BASE[name])}, errors="mask")
    whole = orvika.evaluate(**BASE)
    if name == "Z1":
        assert res.status.tolist() == [0, 0, 0]
        assert res.Z1[1] == np.float32(23.54487)
        assert bits(res.PSA[1]) == bits(whole.PSA)
        return
    assert res.status.names().tolist() == ["ok", "missing_input", "ok"]
    assert np.isnan([getattr(res, r)[1] for r in orvika.RESULT_COLUMNS]).all()
    # A masked element or an NA is missing, not a NaN the caller gave.
    assert res.message(1) == (f"missing value (NaN) in {name}" if form.startswith("NaN")
                              else f"missing value in {name}")
    # The others are the scenario alone.
    assert bits(res.PSA[[0, 2]]).tolist() == [int(bits(whole.PSA))] * 2


def test_pandas_na_and_the_masked_constant_as_scalars():
    for missing in (pd.NA, np.ma.masked):
        assert orvika.evaluate(**{**BASE, "M": missing}, errors="mask").status == Status.missing_input
        assert orvika.evaluate(**{**BASE, "Z1": missing}).Z1 == np.float32(23.54487)


def test_raise_names_the_missing_value():
    with pytest.raises(orvika.ScenarioError, match=r"^scenario 1: missing value \(NaN\) in R_JB$") as e:
        orvika.evaluate(**{**BASE, "R_JB": [18.0, np.nan]})
    assert e.value.status == Status.missing_input


def test_a_nullable_int_column_is_cast_once_like_int64():
    # 2**60 + 2**36 + 1 rounds up as one cast; through a double it would not.
    wide = [2**60 + 2**36 + 1, 16777217]
    got = orvika.evaluate(**{**BASE, "R_Rup": pd.array(wide, dtype="Int64"), "R_JB": 10.0,
                             "R_x": 10.0}, errors="mask").to_frame()
    assert got["R_Rup"].tolist() == [float(2**60 + 2**37), 16777216.0]


def test_a_nullable_frame_evaluates_without_a_copy_by_hand():
    frame = pd.DataFrame([BASE, {**BASE, "M": None}]).astype("Float64")
    out = orvika.evaluate_frame(frame)
    assert out["status"].tolist() == ["ok", "missing_input"]


def test_a_series_index_is_the_evaluations_and_different_ones_are_refused():
    R = pd.Series([20.0, 40.0, 80.0], index=pd.Index(["near", "mid", "far"], name="site"))
    res = orvika.evaluate(**{**BASE, "R_Rup": R, "R_JB": R, "R_x": R})
    assert res.index is not None and res.index.equals(R.index)
    frame = res.to_frame()
    assert frame.index.equals(R.index)
    assert frame.loc["far", "R_Rup"] == 80.0
    assert res[1:].to_frame().index.tolist() == ["mid", "far"]
    with pytest.raises(ValueError, match="another index"):
        orvika.evaluate(**{**BASE, "R_Rup": R, "R_JB": R.reset_index(drop=True), "R_x": R})


@pytest.mark.parametrize("bad", [pd.Series(["a", "b"]), pd.Series(pd.Categorical(["a", "b"])),
                                 np.ma.array(["a"], mask=[False])])
def test_values_that_are_not_numbers_stay_a_type_error(bad):
    with pytest.raises(TypeError):
        orvika.evaluate(**{**BASE, "M": bad})
