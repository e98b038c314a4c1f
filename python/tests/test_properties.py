"""Properties over generated inputs: evaluate on any frame is the batch API
row by row; a run() that fails before its job leaves an existing report as
it was."""

from __future__ import annotations

import os
from pathlib import Path

import numpy as np
import pandas as pd
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

import orvika
from conftest import batch_reference, bits

# Values near the model's range and the checks' edges, and every kind of
# float: NaN, infinities, signed zeros, subnormals.
FLOATS = st.one_of(
    st.floats(width=32, allow_nan=True, allow_infinity=True),
    st.sampled_from([0.0, -0.0, 1.0, 0.5, -999.0, -1000.0, 760.0, 20.0]),
    st.floats(-5, 3000, width=32),
)
PERIOD = st.one_of(st.sampled_from(orvika.PERIODS.tolist()), FLOATS)


@st.composite
def scenario_frames(draw):
    n = draw(st.integers(0, 40))
    columns = {name: draw(hnp.arrays(np.float32, n, elements=PERIOD if name == "PERIOD" else FLOATS))
               for name in orvika.RECORD_COLUMNS}
    return pd.DataFrame(columns, index=draw(st.sampled_from([None, np.arange(n)[::-1] * 3])))


@settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(frame=scenario_frames(), threads=st.sampled_from([1, 3]))
def test_evaluate_frame_is_the_batch_api_row_by_row(frame, threads):
    want = batch_reference(frame[list(orvika.RECORD_COLUMNS)].to_numpy())
    got = orvika.evaluate_frame(frame, threads=threads)
    assert got.index.equals(frame.index)
    for k, name in enumerate(orvika.RESULT_COLUMNS + ("Z1",)):
        np.testing.assert_array_equal(bits(got[name].to_numpy()), bits(want[:, k]), err_msg=name)
    assert got["status"].cat.codes.tolist() == want[:, 7].astype(int).tolist()
    res = orvika.evaluate(frame, errors="mask", threads=threads)
    np.testing.assert_array_equal(bits(res.PSA), bits(want[:, 1]))


FAILURES = st.sampled_from(["missing scenario file", "scenario file is a directory",
                            "report in a missing directory", "report is a directory"])


@settings(max_examples=40, deadline=None,
          suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(existing=st.binary(max_size=300), failure=FAILURES)
def test_run_that_cannot_start_leaves_the_report_as_it_was(tmp_path: Path, existing, failure):
    scenarios = tmp_path / "scenarios.txt"
    scenarios.write_bytes(b"head\r\n0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n")
    report = tmp_path / "report.txt"
    report.write_bytes(existing)
    before = os.stat(report)
    if failure == "missing scenario file":
        args = (tmp_path / "typo.txt", report)
    elif failure == "scenario file is a directory":
        args = (tmp_path, report)
    elif failure == "report in a missing directory":
        args = (scenarios, tmp_path / "none" / "report.txt")
    else:
        args = (scenarios, tmp_path)
    try:
        orvika.run(*args)
    except OSError:
        pass
    else:
        raise AssertionError("run() did not fail")
    assert report.read_bytes() == existing
    assert os.stat(report).st_mtime_ns == before.st_mtime_ns
    assert sorted(p.name for p in tmp_path.iterdir()) == ["report.txt", "scenarios.txt"]
