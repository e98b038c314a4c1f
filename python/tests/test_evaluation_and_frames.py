"""An Evaluation behaves as numpy users expect of a bundle of arrays; its
frame's status and PERIOD select and merge as pandas users expect."""

from __future__ import annotations

from typing import Any

import pickle

import numpy as np
import pandas as pd
import pytest

import orvika
from conftest import bits
from orvika import Status

BASE: dict[str, Any] = dict(PERIOD=0.2, M=6.5, F_RV=1.0, F_NM=0.0, Z_TOR=3.0, DIP=45.0, V_S30=760.0, F_VS=0.0,
            Z1=-999.0, R_Rup=20.0, R_JB=18.0, R_x=18.0)

FIELDS = orvika.RESULT_COLUMNS + ("Z1", "status", "cosh_step", "cosh_argument")


@pytest.fixture(scope="module")
def grid() -> orvika.Evaluation:
    # 3 x 4: magnitudes down, periods across, with a cosh row and a period off the table.
    return orvika.evaluate(**{**BASE, "M": [[5.0], [7.0], [100.0]],
                              "PERIOD": [0.2, 1.0, 0.015, 3.0]}, errors="mask")


KEYS = [0, -1, (1, 2), (slice(None), 1), (slice(1, None), slice(None, None, 2)),
        np.array([2, 0]), (Ellipsis, 0)]


@pytest.mark.parametrize("key", KEYS, ids=repr)
def test_indexing_selects_the_same_scenarios_from_every_field(grid, key):
    part = grid[key]
    for name in FIELDS:
        want = getattr(grid, name)[key]
        got = getattr(part, name)
        assert got.shape == want.shape == part.shape, name
        np.testing.assert_array_equal(bits(got) if got.dtype == np.float32 else got,
                                      bits(want) if want.dtype == np.float32 else want)
    flat = np.arange(grid.size).reshape(grid.shape)[key].reshape(-1)
    for i, j in enumerate(flat):
        assert part.message(i) == grid.message(int(j))
    # The frame of the part is the frame's rows.
    pd.testing.assert_frame_equal(part.to_frame(),
                                  grid.to_frame().iloc[flat].reset_index(drop=True))


def test_a_boolean_mask_iteration_and_len(grid):
    assert len(grid) == 3 and grid.ndim == 2 and grid.size == 12
    rows = list(grid)
    assert [r.shape for r in rows] == [(4,)] * 3
    assert bits(rows[1].PSA).tolist() == bits(grid.PSA[1]).tolist()
    good = grid[grid.ok]
    assert good.shape == (int(grid.ok.sum()),) and (good.status == Status.ok).all()
    with pytest.raises(TypeError):
        len(grid[0, 0])


def test_status_selects_by_status_and_by_name_in_arrays_and_frames(grid):
    frame = grid.to_frame()
    for wanted in (Status.ok, "ok", Status.period_not_in_table, Status.cosh_out_of_range):
        in_array = grid.status == wanted
        assert in_array.dtype == bool and in_array.shape == grid.shape
        assert in_array.any()
        np.testing.assert_array_equal((frame.status == wanted).to_numpy(), in_array.reshape(-1))
        np.testing.assert_array_equal((grid.status != wanted), ~in_array)
    assert len(frame[frame.status == Status.ok]) == int(grid.ok.sum())
    assert frame.query("status == 'ok'").shape[0] == int(grid.ok.sum())
    assert str(Status.ok) == "ok" and Status.from_code(6) is Status.cosh_out_of_range
    assert [s.code for s in Status] == list(range(len(Status)))
    # The frame shows the names.
    assert "period_not_in_table" in frame.to_string()


def test_period_in_frames_finds_the_tables_decimals():
    s = orvika.spectrum(M=7.0, R_Rup=20.0, R_JB=18.0, R_x=18.0, V_S30=760.0)
    assert s.PERIOD.dtype == np.float64
    assert s.PERIOD.isin([0.2, 1.0]).sum() == 2
    assert s.set_index("PERIOD").loc[0.2, "PSA"] == s.PSA[s.PERIOD == 0.2].item()
    table = pd.DataFrame({"PERIOD": [0.01, 0.075, 0.2, 7.5], "label": list("abcd")})
    assert len(s.merge(table, on="PERIOD")) == 4
    assert s.PERIOD.tolist() == orvika.PERIOD_DECIMALS.tolist()
    # Back in, the float64 decimals are the same float32 periods.
    again = orvika.evaluate_frame(s[list(orvika.RECORD_COLUMNS)])
    np.testing.assert_array_equal(bits(again.PSA.to_numpy()), bits(s.PSA.to_numpy()))


def test_the_evaluation_keeps_copies_of_the_callers_float32_arrays(tmp_path):
    M = np.array([6.5, 7.0], np.float32)
    PERIOD = np.array([0.2, 0.015], np.float32)
    res = orvika.evaluate(**{**BASE, "M": M, "PERIOD": PERIOD}, errors="mask")
    frame_before = res.to_frame()
    M[:] = [100, 4]
    PERIOD[:] = [1.0, 0.2]
    pd.testing.assert_frame_equal(res.to_frame(), frame_before)
    assert res.message(1).startswith("PERIOD 0.015 s is not one of the model's periods")
    orvika.write_report(tmp_path / "r.txt", res[:1])
    assert orvika.read_report(tmp_path / "r.txt")["M"].tolist() == [6.5]


def test_a_sliced_evaluation_pickles(grid):
    part = pickle.loads(pickle.dumps(grid[1:, ::2]))
    np.testing.assert_array_equal(bits(part.PSA), bits(grid.PSA[1:, ::2]))
    assert part.message(0) == grid.message((1, 0))
    assert isinstance(part.status, orvika.StatusArray)
