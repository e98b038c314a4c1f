"""The values go in by the columns' own names, as keywords, a mapping or a
frame; nothing positional can put a value in the wrong place."""

from __future__ import annotations

from typing import Any

import numpy as np
import pandas as pd
import pytest

import orvika
from conftest import bits

# The scenario of the report that found the fault: its PSA is 0.899.
ROW: dict[str, Any] = dict(PERIOD=0.2, M=7.5, F_RV=1, F_NM=0, Z_TOR=2, DIP=30, V_S30=760, F_VS=0, Z1=300,
           R_Rup=15.4, R_JB=10, R_x=12)
PSA = np.array(0.89919144, dtype=np.float32)

CALLS = {
    "keywords": lambda: orvika.evaluate(**ROW),
    "a dict": lambda: orvika.evaluate(ROW),
    "a DataFrame": lambda: orvika.evaluate(pd.DataFrame([ROW])),
    "a Series of the row": lambda: orvika.evaluate(pd.Series(ROW, dtype=float)),
    "a mapping and a keyword beside it, which wins":
        lambda: orvika.evaluate({**ROW, "M": 5.0}, M=7.5),
    "keywords in any order": lambda: orvika.evaluate(**dict(reversed(list(ROW.items())))),
    "evaluate_frame": lambda: orvika.evaluate_frame(pd.DataFrame([ROW])),
}


@pytest.mark.parametrize("how", CALLS)
def test_every_way_of_naming_the_values_gives_the_scenarios_psa(how):
    got = CALLS[how]()
    psa = got["PSA"].to_numpy() if isinstance(got, pd.DataFrame) else got.PSA
    assert bits(np.ravel(psa)[0]) == bits(PSA)


def test_values_in_record_order_are_no_call():
    # The record's order is not a call's: refused, not evaluated in the wrong slots.
    with pytest.raises(TypeError):
        orvika.evaluate(*[ROW[c] for c in orvika.RECORD_COLUMNS])


def test_period_is_a_deprecated_spelling_of_PERIOD():
    row = {k: v for k, v in ROW.items() if k != "PERIOD"}
    with pytest.warns(FutureWarning, match="PERIOD"):
        got = orvika.evaluate(period=0.2, **row)
    assert bits(got.PSA) == bits(PSA)
    with pytest.raises(TypeError, match="both"):
        orvika.evaluate(period=0.2, PERIOD=0.2, **row)


BAD_NAMES = [
    # (the values given, the error, words of its message)
    ({k: v for k, v in ROW.items() if k != "R_x"}, TypeError, "missing the values R_x"),
    # DIP has a default (90), as in spectrum, evaluate_grid and maps; M and V_S30 have none.
    ({k: v for k, v in ROW.items() if k not in ("M", "DIP", "V_S30")}, TypeError, "M, V_S30$"),
    # A spelling that would silently leave Z1 at its default.
    ({**{k: v for k, v in ROW.items() if k != "Z1"}, "z1": 300}, KeyError, "'z1' would be 'Z1'"),
    ({**{k: v for k, v in ROW.items() if k != "R_Rup"}, "r_rup": 15.4}, KeyError, "'R_Rup'"),
]


@pytest.mark.parametrize("values,error,words", BAD_NAMES)
def test_a_missing_or_misspelt_column_is_named(values, error, words):
    with pytest.raises(error, match=words):
        orvika.evaluate(values)
    with pytest.raises(error, match=words):
        orvika.evaluate_frame(pd.DataFrame([values]))


def test_other_columns_of_a_frame_are_kept_and_a_frame_evaluated_again_is_the_same():
    frame = pd.DataFrame([ROW, {**ROW, "M": 6.0}], index=["a", "b"])
    frame["site"] = ["x", "y"]
    frame["weight"] = pd.array([1, None], dtype="Int64")
    once = orvika.evaluate_frame(frame)
    assert list(once.index) == ["a", "b"]
    assert list(once.columns) == list(frame.columns) + list(orvika.RESULT_COLUMNS) + ["status"]
    assert once["site"].tolist() == ["x", "y"] and once["weight"].dtype == "Int64"
    twice = orvika.evaluate_frame(once)
    pd.testing.assert_frame_equal(twice, once)
    # The result does not share the input's memory.
    once.loc["a", "M"] = 1.0
    assert frame.loc["a", "M"] == 7.5


def test_evaluate_of_a_frame_keeps_its_index():
    frame = pd.DataFrame([ROW] * 3, index=pd.Index([10, 20, 30], name="site"))
    out = orvika.evaluate(frame).to_frame()
    assert out.index.equals(frame.index)


def test_evaluate_frame_raises_for_the_first_failing_row_when_asked():
    frame = pd.DataFrame([ROW, {**ROW, "R_JB": 20.0}, {**ROW, "M": np.nan}])
    with pytest.raises(orvika.ScenarioError, match="^scenario 1: R_JB can not be greater than R_Rup$") as e:
        orvika.evaluate_frame(frame, errors="raise")
    assert e.value.status == orvika.Status.r_jb_above_r_rup
    assert orvika.evaluate_frame(frame)["status"].tolist() == ["ok", "r_jb_above_r_rup",
                                                               "missing_input"]
