"""Every status in both error modes, with the program's words; no input ends
the interpreter."""

from __future__ import annotations

from typing import Any

import subprocess
import sys

import numpy as np
import pytest

import orvika
from orvika import Status

BASE: dict[str, Any] = dict(PERIOD=0.2, M=6.5, F_RV=1.0, F_NM=0.0, Z_TOR=3.0, DIP=45.0, V_S30=760.0, F_VS=0.0,
            R_Rup=20.0, R_JB=18.5, R_x=18.5, Z1=-999.0)

TABLE = ("The table's periods (s; -1 and -2 are codes): -1, -2, 0.01, 0.02, 0.03, 0.04, 0.05, 0.075, 0.1, "
         "0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.75, 1, 1.5, 2, 3, 4, 5, 7.5, 10")

STATUS_CASES = [
    # (scenario changes, status, message)
    ({"PERIOD": 10.5}, Status.period_out_of_range, "PERIOD outside -2 to 10"),
    ({"PERIOD": -2.5}, Status.period_out_of_range, "PERIOD outside -2 to 10"),
    # The library's words, not the console's: the nearest periods and the
    # table's, and no interpolation.
    ({"PERIOD": 0.015}, Status.period_not_in_table,
     "PERIOD 0.015 s is not one of the model's periods: the nearest are 0.01 and 0.02, and the model is "
     "not interpolated between periods. " + TABLE),
    ({"PERIOD": 0.0}, Status.period_not_in_table,
     "PERIOD 0 s is not one of the model's periods: the nearest are 0.01 and 0.02, and the model is "
     "not interpolated between periods. " + TABLE),
    # The program's console would say " 0.100": the period is named so that
    # it cannot be taken for the table's 0.1.
    ({"PERIOD": 0.1000001}, Status.period_not_in_table,
     "PERIOD 0.1000001 s is not one of the model's periods: the nearest are 0.1 and 0.15, and the model is "
     "not interpolated between periods. " + TABLE),
    ({"PERIOD": np.nan}, Status.missing_input, "missing value (NaN) in PERIOD"),
    ({"M": np.nan, "R_Rup": np.nan}, Status.missing_input, "missing value (NaN) in M, R_Rup"),
    # A missing value comes before every other test.
    ({"PERIOD": 11.0, "DIP": np.nan}, Status.missing_input, "missing value (NaN) in DIP"),
    ({"F_RV": 0.6, "F_NM": 0.6}, Status.fault_flags_above_one,
     "F_RV and F_NM can not be 1 at the same time"),
    # Both the flags and R_JB fail: the flags come first.
    ({"F_NM": 1.0, "R_JB": 25.0}, Status.fault_flags_above_one,
     "F_RV and F_NM can not be 1 at the same time"),
    ({"R_JB": 20.5}, Status.r_jb_above_r_rup, "R_JB can not be greater than R_Rup"),
    ({"Z_TOR": 20.5, "R_JB": 5.0}, Status.r_rup_below_z_tor, "R_Rup can not be less than Z_TOR"),
    ({"M": 100.0, "Z1": 40.0}, Status.cosh_out_of_range,
     "Argument of cosh out of range: 96.000000 (limit 89.415) in orvika_wex, step 3 "
     "(attenuation coefficient)"),
    ({"Z1": 20000.0}, Status.cosh_out_of_range,
     "Argument of cosh out of range: 290.692169 (limit 89.415) in orvika_wex, step 14 "
     "(deep-sediment term)"),
]

EDGES_THAT_PASS = [
    {"PERIOD": -2.0}, {"PERIOD": 10.0}, {"F_RV": 0.5, "F_NM": 0.5}, {"R_JB": 20.0},
    {"Z_TOR": 20.0}, {"F_VS": 0.5}, {"Z1": np.nan}, {"R_x": np.inf},
]


@pytest.mark.parametrize("changes,status,message", STATUS_CASES)
def test_mask_gives_nan_results_and_the_status(changes, status, message):
    res = orvika.evaluate(**{**BASE, **changes}, errors="mask")
    assert res.status == status
    for name in orvika.RESULT_COLUMNS:
        assert np.isnan(getattr(res, name)), name
    assert res.message(0) == message
    assert res.to_frame()["status"][0] == status.name


@pytest.mark.parametrize("changes,status,message", STATUS_CASES)
def test_raise_names_the_first_failing_scenario_and_the_programs_message(changes, status, message):
    # Scenario (1, 2) of a 2 x 3 grid fails, and (1, 0) and (1, 1) before it do not.
    grid = {k: np.broadcast_to(np.asarray(v, dtype=np.float64), (2, 3)).copy()
            for k, v in BASE.items()}
    for k, v in changes.items():
        grid[k][1, 2] = v
    with pytest.raises(orvika.ScenarioError) as caught:
        orvika.evaluate(**grid)
    assert str(caught.value) == f"scenario (1, 2): {message}"
    assert caught.value.index == (1, 2) and caught.value.status == status
    with pytest.raises(ValueError, match=r"^scenario 0: "):
        orvika.evaluate(**{**BASE, **{k: [v] for k, v in changes.items()}})


FIRST_FAILING_CASES = [
    # (changes to each scenario, the first failing one, its status, message):
    # a scenario after it fails with a status of a higher number.
    ([{}, {"F_NM": 1.0}, {"Z_TOR": 25.0}], 1, Status.fault_flags_above_one,
     "F_RV and F_NM can not be 1 at the same time"),
    ([{"PERIOD": 11.0}, {}, {"M": 100.0}], 0, Status.period_out_of_range, "PERIOD outside -2 to 10"),
    ([{}, {}, {"R_JB": 20.5}, {"PERIOD": 0.015}, {"Z1": 20000.0}, {"M": np.nan}], 2,
     Status.r_jb_above_r_rup, "R_JB can not be greater than R_Rup"),
]


@pytest.mark.parametrize("scenarios,first,status,message", FIRST_FAILING_CASES)
def test_raise_names_the_first_failing_scenario_not_the_highest_status(scenarios, first, status,
                                                                       message):
    columns = {k: [{**BASE, **changes}[k] for changes in scenarios] for k in BASE}
    assert orvika.evaluate(**columns, errors="mask").status.max() > status.code
    with pytest.raises(orvika.ScenarioError) as caught:
        orvika.evaluate(**columns)
    assert str(caught.value) == f"scenario {first}: {message}"
    assert caught.value.index == (first,) and caught.value.status == status


DEFAULT_Z1_760 = np.float32(23.54487)

Z1_USED_CASES = [
    # (scenario changes, status, the Z1 reported) for a scenario whose Z1 of
    # -999 asks for the default: a scenario stopped before the model keeps the
    # value given, one the model took (its cosh out of range too) the default.
    ({}, Status.ok, DEFAULT_Z1_760),
    ({"PERIOD": 10.5}, Status.period_out_of_range, np.float32(-999.0)),
    ({"PERIOD": 0.015}, Status.period_not_in_table, np.float32(-999.0)),
    ({"F_RV": 0.6, "F_NM": 0.6}, Status.fault_flags_above_one, np.float32(-999.0)),
    ({"R_JB": 20.5}, Status.r_jb_above_r_rup, np.float32(-999.0)),
    ({"Z_TOR": 20.5, "R_JB": 5.0}, Status.r_rup_below_z_tor, np.float32(-999.0)),
    ({"M": 100.0}, Status.cosh_out_of_range, DEFAULT_Z1_760),
    ({"M": 100.0, "Z1": -1e4}, Status.cosh_out_of_range, DEFAULT_Z1_760),
    ({"Z1": np.nan}, Status.ok, DEFAULT_Z1_760),
    ({"M": np.nan}, Status.missing_input, np.float32(-999.0)),
]


@pytest.mark.parametrize("changes,status,z1", Z1_USED_CASES)
def test_z1_is_the_one_used_up_to_where_the_scenario_stopped(changes, status, z1):
    res = orvika.evaluate(**{**BASE, **changes}, errors="mask")
    assert res.status == status
    assert res.Z1.dtype == np.float32
    assert res.Z1 == z1, f"Z1 {res.Z1}, not {z1}"
    assert res.to_frame()["Z1"][0] == z1


@pytest.mark.parametrize("changes", EDGES_THAT_PASS)
def test_what_the_program_lets_through_is_ok(changes):
    assert orvika.evaluate(**{**BASE, **changes}).status == Status.ok


def test_a_mixed_array_keeps_the_results_of_the_good_scenarios():
    res = orvika.evaluate(**{**BASE, "PERIOD": [0.2, 0.015, 1.0, 11.0]}, errors="mask")
    assert res.status.tolist() == [0, 2, 0, 1]
    assert res.status.names().tolist() == ["ok", "period_not_in_table", "ok", "period_out_of_range"]
    assert res.ok.tolist() == [True, False, True, False]
    assert np.isfinite(res.PSA[[0, 2]]).all() and np.isnan(res.PSA[[1, 3]]).all()
    # Z1 before the model stays as given; after it, the default.
    assert res.Z1.tolist() == [np.float32(23.54487), -999.0, np.float32(23.54487), -999.0]


ONE = "PERIOD=0.2, M=6.5, F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760, F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5"

INTERPRETER_CASES = [
    "orvika.evaluate(PERIOD=0.2, M=100, F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760, F_VS=0, "
    "R_Rup=20, R_JB=18.5, R_x=18.5, Z1=40)",
    f"orvika.evaluate({ONE}, Z1=1e30)",
    "orvika.evaluate(PERIOD=np.nan, M=np.inf, F_RV=-np.inf, F_NM=np.nan, Z_TOR=0, DIP=0, V_S30=0, "
    "F_VS=0, R_Rup=np.inf, R_JB=np.nan, R_x=-1e38)",
    "orvika.evaluate(PERIOD=0.2, M=np.inf, F_RV=-np.inf, F_NM=0, Z_TOR=0, DIP=0, V_S30=0, "
    "F_VS=0, R_Rup=np.inf, R_JB=-np.inf, R_x=-1e38)",
    "orvika.spectrum(M=100, R_Rup=20, R_JB=18, R_x=18, V_S30=760)",
]


@pytest.mark.parametrize("call", INTERPRETER_CASES)
def test_no_input_ends_the_interpreter(call):
    code = ("import numpy as np, orvika\n"
            f"try:\n    {call}\nexcept ValueError as e:\n    print('ValueError', e)\n"
            f"print('alive', orvika.evaluate({ONE}).PSA)\n")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    assert done.stdout.splitlines()[-1] == "alive 0.32721582"
