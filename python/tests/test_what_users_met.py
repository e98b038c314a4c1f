"""What users met, each as they met it: where a file stopped, which record a
run rejected, which labelled row failed, a value float32 cannot hold, a list
of probabilities, pd.NA among numbers, dask frames and arrays, a period the
table lacks, the defaults, and what help, the repr and the exports show."""

from __future__ import annotations

import io
import os
import pydoc
import subprocess
import sys
import warnings
from pathlib import Path
from typing import Any

import numpy as np
import pandas as pd
import pytest

import orvika
from conftest import SOURCE_DIR, bits

HEAD = b"PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\r\n"
GOOD = b"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n"
BASE: dict[str, Any] = dict(PERIOD=0.2, M=6.5, F_RV=1.0, F_NM=0.0, Z_TOR=3.0, DIP=45.0, V_S30=760.0, F_VS=0.0,
                            R_Rup=20.0, R_JB=18.5, R_x=18.5)


def test_read_scenarios_says_where_an_out_of_range_period_stopped_it(tmp_path):
    path = tmp_path / "s.txt"
    path.write_bytes(HEAD + GOOD + b"11 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n" + GOOD)
    with pytest.warns(orvika.ScenarioFileWarning, match=r"s.txt, line 3: PERIOD 11 lies outside -2 to 10") as w:
        frame = orvika.read_scenarios(path)
    assert len(frame) == 1 and frame.attrs["stopped_at_line"] == 3
    assert w[0].message.lineno == 3  # type: ignore[union-attr]
    # A file read to its end says nothing.
    path.write_bytes(HEAD + GOOD + GOOD)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        frame = orvika.read_scenarios(path)
    assert len(frame) == 2 and frame.attrs["stopped_at_line"] is None


@pytest.mark.parametrize("source", ["binary file", "text file", "BytesIO"])
def test_read_scenarios_takes_a_file_object(tmp_path, source):
    path = tmp_path / "s.txt"
    path.write_bytes(HEAD + GOOD + b"1.0 7 0 0 0 90 400 1 -999 30 30 -30\r\n")
    want = orvika.read_scenarios(path)
    if source == "BytesIO":
        got = orvika.read_scenarios(io.BytesIO(path.read_bytes()))
    else:
        with open(path, "rb" if source == "binary file" else "r", **({} if source == "binary file" else
                                                                     {"encoding": "latin-1", "newline": ""})) as f:
            got = orvika.read_scenarios(f)
    pd.testing.assert_frame_equal(got, want)


def test_run_names_the_line_of_a_rejected_record(tmp_path):
    (tmp_path / "in.txt").write_bytes(HEAD + GOOD + GOOD + b"0.2 6.5 1 0 3 45 760 0 -999 20 21 18.5\r\n")
    with pytest.raises(orvika.ScenarioFileError) as caught:
        orvika.run(tmp_path / "in.txt", tmp_path / "out.txt")
    assert str(caught.value) == "R_JB can not be greater than R_Rup"  # the console's words, as the program's
    assert caught.value.lineno == 4
    assert any("line 4" in note for note in getattr(caught.value, "__notes__", ["line 4"]))


def test_a_failing_row_is_named_by_its_label():
    frame = pd.DataFrame([BASE, {**BASE, "R_JB": 21.0}], index=["siteA", "siteB"])
    with pytest.raises(orvika.ScenarioError, match=r"^scenario 'siteB' \(row 1\): R_JB can not be greater") as e:
        orvika.evaluate_frame(frame, errors="raise")
    assert e.value.label == "siteB" and e.value.index == (1,)
    with pytest.raises(orvika.ScenarioError, match=r"^scenario 'siteB' \(row 1\): "):
        orvika.evaluate(frame)
    R = pd.Series([20.0, 10.0], index=["near", "far"])
    with pytest.raises(orvika.ScenarioError, match=r"^scenario 'far' \(row 1\): "):
        orvika.evaluate(**{**BASE, "R_Rup": R, "Z_TOR": 15.0, "R_JB": 5.0})


@pytest.mark.parametrize("value, where", [
    (1e300, ""), (-1e300, ""), (np.float64(3.5e38), ""), ([10.0, 1e300], r"\[1\]"),
    (np.array([[10.0, 20.0], [30.0, 1e39]]), r"\[\(1, 1\)\]"), (pd.Series([10.0, 1e300], dtype="Float64"), r"\[1\]"),
    (np.ma.array([1e300, 10.0, 1e300], mask=[True, False, False]), r"\[2\]"), (np.array([20.0, 1e300], dtype=object), r"\[1\]"),
])
def test_a_value_float32_cannot_hold_is_refused_naming_input_and_index(value, where):
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # no warning of the package's own casts
        with pytest.raises(ValueError, match=rf"^R_Rup{where} = .* lies beyond float32's range"):
            orvika.evaluate(**{**BASE, "R_Rup": value}, errors="mask")
    # The largest float32 and an infinity are values the program holds.
    assert orvika.evaluate(**{**BASE, "R_Rup": float(np.finfo(np.float32).max)}).ok
    assert orvika.evaluate(**{**BASE, "R_x": np.inf}).ok


SPECTRUM: dict[str, Any] = dict(M=7.0, R_Rup=20.0, R_JB=18.0, R_x=18.0, V_S30=760.0)


@pytest.mark.parametrize("call, words", [
    (lambda: orvika.spectrum(**{**SPECTRUM, "M": [6, 7]}),
     r"^M is one value for the spectrum \(one scenario over its periods; orvika\.evaluate takes arrays\), "
     r"not an array of shape \(2,\)$"),
    (lambda: orvika.spectrum(**{**SPECTRUM, "V_S30": np.full(24, 760.0)}), r"^V_S30 is one value .* shape \(24,\)$"),
    (lambda: orvika.spectrum(**SPECTRUM, periods=[[0.1, 0.2]]), r"^periods must be one-dimensional, not of shape \(1, 2\)"),
    (lambda: orvika.evaluate(**{**BASE, "PERIOD": [0.1, 0.2, 0.3], "M": [6, 7]}),
     r"^evaluate\(\): M of shape \(2,\) does not broadcast with PERIOD of shape \(3,\) \(numpy's rules"),
    (lambda: orvika.evaluate(**{**BASE, "PERIOD": [0.1, 0.2], "M": np.ones((2, 1)), "R_Rup": np.full(3, 20.0)}),
     r"^evaluate\(\): R_Rup of shape \(3,\) does not broadcast with PERIOD of shape \(2,\) and M of shape "
     r"\(2, 1\)"),
    (lambda: orvika.evaluate(**{**BASE, "R_Rup": [20, 30]}).exceedance([0.1, 0.2, 0.3]),
     r"^Evaluation\.exceedance\(\): level of shape \(3,\) does not broadcast with the evaluation of shape "
     r"\(2,\)"),
])
def test_arrays_that_do_not_fit_are_named_with_their_shapes(call, words):
    with pytest.raises(ValueError, match=words):
        call()


def test_a_list_of_probabilities_is_a_new_first_axis_as_numpy_quantile_gives():
    res = orvika.evaluate(**{**BASE, "M": [5.5, 6.5, 7.5]})
    p = [0.16, 0.5, 0.84]
    q = res.quantile(p)
    assert q.shape == (3, 3)
    for k, one in enumerate(p):
        np.testing.assert_array_equal(bits(q[k]), bits(res.quantile(one)))
    assert np.quantile(np.zeros((3,)), p).shape == (3,)  # numpy's own rule, for the record
    # Shaped to pair them, they pair.
    np.testing.assert_array_equal(bits(res.quantile(np.array(p)[None, :])[0]),
                                  bits([res.quantile(one)[k] for k, one in enumerate(p)]))


@pytest.mark.parametrize("values, statuses, message", [
    ([10.0, pd.NA], ["ok", "missing_input"], "missing value in R_Rup"),
    ([10.0, None], ["ok", "missing_input"], "missing value in R_Rup"),
    (np.array([10, np.nan], dtype=object), ["ok", "missing_input"], "missing value (NaN) in R_Rup"),
    ([pd.NA, 25], ["missing_input", "ok"], "missing value in R_Rup"),
])
def test_an_object_array_of_numbers_and_missing_marks_is_read(values, statuses, message):
    res = orvika.evaluate(**{**BASE, "R_Rup": values, "R_JB": 5.0, "R_x": 5.0}, errors="mask")
    assert res.status.names().tolist() == statuses
    assert res.message(statuses.index("missing_input")) == message
    ok = statuses.index("ok")
    want = orvika.evaluate(**{**BASE, "R_Rup": float([v for v in values if v is not None and v is not pd.NA
                                                      and v == v][0]), "R_JB": 5.0, "R_x": 5.0})
    assert bits(res.PSA[ok]) == bits(want.PSA)


def test_text_in_an_object_array_stays_a_type_error_naming_it():
    with pytest.raises(TypeError, match=r"R_Rup\[1\] must be a real number, not str '20'"):
        orvika.evaluate(**{**BASE, "R_Rup": np.array([10.0, "20"], dtype=object)})


def test_a_dask_frame_is_evaluated_by_partitions():
    dd = pytest.importorskip("dask.dataframe")
    frame = pd.DataFrame([BASE, {**BASE, "M": 7.0}, {**BASE, "R_JB": 21.0}, {**BASE, "PERIOD": 1.0}] * 5)
    lazy = orvika.evaluate_frame(dd.from_pandas(frame, npartitions=3))
    assert isinstance(lazy, dd.DataFrame)
    got = lazy.compute(scheduler="synchronous")
    pd.testing.assert_frame_equal(got, orvika.evaluate_frame(frame))


def test_a_dask_array_is_computed_with_a_word():
    da = pytest.importorskip("dask.array")
    R = da.from_array(np.array([20.0, 40.0]), chunks=1)
    with pytest.warns(UserWarning, match="R_Rup is a dask collection: it is computed here"):
        res = orvika.evaluate(**{**BASE, "R_Rup": R})
    assert res.shape == (2,)


def test_a_period_the_table_lacks_is_told_as_the_library_tells_it():
    with pytest.raises(orvika.ScenarioError) as caught:
        orvika.evaluate(**{**BASE, "PERIOD": 0.0})
    words = str(caught.value)
    assert "* " not in words and "ORVIKA model" not in words
    assert "PERIOD 0 s is not one of the model's periods" in words
    assert "the nearest are 0.01 and 0.02" in words and "not interpolated" in words
    assert words.endswith(", ".join(np.format_float_positional(p, unique=True, trim="-")
                                    for p in orvika.PERIODS))
    between = orvika.evaluate(**{**BASE, "PERIOD": 0.6}, errors="mask").message(())
    assert "the nearest are 0.5 and 0.75" in between


def test_evaluate_defaults_what_spectrum_grid_and_maps_default():
    required = {k: BASE[k] for k in ("PERIOD", "M", "V_S30", "R_Rup", "R_JB", "R_x")}
    res = orvika.evaluate(**required)
    spectrum = orvika.spectrum(**{k: v for k, v in required.items() if k != "PERIOD"}, periods=[0.2])
    grid = orvika.evaluate_grid(**required)
    explicit = orvika.evaluate(**required, F_RV=0, F_NM=0, Z_TOR=0, DIP=90, F_VS=0, Z1=-999)
    assert bits(res.PSA) == bits(explicit.PSA) == bits(spectrum.PSA.iloc[0]) == bits(grid.PSA.values)
    frame = orvika.evaluate_frame(pd.DataFrame([required]))
    assert bits(frame.PSA.iloc[0]) == bits(res.PSA)
    with pytest.raises(TypeError, match="missing the values V_S30$"):
        orvika.evaluate(**{k: v for k, v in required.items() if k != "V_S30"})


def test_mypy_sees_a_missing_keyword(tmp_path):
    pytest.importorskip("mypy")
    (tmp_path / "user.py").write_text(
        "import orvika\n"
        "orvika.evaluate(PERIOD=0.2, M=6.5, V_S30=760, R_Rup=20, R_JB=18)\n"
        "orvika.evaluate(PERIOD=0.2, M=6.5, V_S30=760, R_Rup=20, R_JB=18, R_x=18)\n")
    done = subprocess.run([sys.executable, "-m", "mypy", "--no-incremental", "--follow-imports=silent",
                           "--ignore-missing-imports", str(tmp_path / "user.py")],
                          capture_output=True, text=True, cwd=tmp_path, timeout=600,
                          env={**os.environ, "MYPYPATH": str(SOURCE_DIR / "python")})
    assert done.returncode == 1, done.stdout
    errors = [line for line in done.stdout.splitlines() if ": error:" in line]
    assert len(errors) == 1 and "user.py:2:" in errors[0], done.stdout


def test_help_tells_the_package_not_numpy_again():
    text = pydoc.plain(pydoc.render_doc(orvika))
    assert "inherited from numpy.ndarray" not in text and "inherited from builtins.str" not in text
    assert "class StatusArray" in text and "names(self)" in text
    assert len(text.splitlines()) < 1500


def test_the_repr_counts_in_words_and_the_radius_is_exported():
    one = orvika.evaluate(**{**BASE, "M": [6.5]})
    assert repr(one) == "<orvika.Evaluation of 1 scenario, shape (1,), 0 not ok>"
    assert "EARTH_RADIUS_KM" in orvika.__all__ and orvika.EARTH_RADIUS_KM == orvika.maps.EARTH_RADIUS_KM


def test_an_empty_scenario_file_is_not_called_line_0(tmp_path):
    (tmp_path / "empty.txt").write_bytes(b"")
    for call in (lambda: orvika.read_scenarios(tmp_path / "empty.txt"),
                 lambda: orvika.run(tmp_path / "empty.txt", tmp_path / "out.txt")):
        with pytest.raises(orvika.ScenarioFileError, match=r"empty.txt, an empty file \(no first line\):\n"):
            call()


def test_every_package_the_module_imports_is_a_dependency_or_an_extra():
    tomllib = pytest.importorskip("tomllib")
    import ast
    import re

    project = tomllib.loads((SOURCE_DIR / "pyproject.toml").read_text())["project"]
    extras: dict[str, list[str]] = project["optional-dependencies"]

    def names(requirements):
        return {re.match(r"[A-Za-z0-9_.-]+", r).group(0).lower() for r in requirements}  # type: ignore[union-attr]

    imported = set()
    for path in (SOURCE_DIR / "python" / "orvika").glob("*.py"):
        for node in ast.walk(ast.parse(path.read_text())):
            if isinstance(node, ast.Import):
                imported |= {a.name.split(".")[0] for a in node.names}
            elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
                imported.add(node.module.split(".")[0])
    third_party = imported - set(sys.stdlib_module_names) - {"orvika"}
    assert third_party >= {"numpy", "pandas", "xarray", "dask"}
    listed = names(project["dependencies"]).union(*(names(r) for r in extras.values()))
    assert third_party <= listed, f"imported but not listed: {sorted(third_party - listed)}"
    assert names(extras["dask"]) == {"dask"}
    # "all" is every extra together.
    assert names(extras["all"]) == set().union(*(names(r) for k, r in extras.items() if k != "all"))


@pytest.mark.parametrize("entry, words", [("orvika_sites", b"usage: orvika-sites"),
                                          ("orvika_report", b"usage: orvika-report")])
def test_the_console_scripts_become_the_programs(entry, words):
    done = subprocess.run([sys.executable, "-c", f"from orvika._commands import {entry}; {entry}()", "--help"],
                          capture_output=True, timeout=60)
    assert done.returncode == 0 and done.stdout.startswith(words), done.stderr
    # The program's own exit status, not Python's.
    bad = subprocess.run([sys.executable, "-c", "from orvika._commands import orvika_sites; orvika_sites()",
                          "--bogus"], capture_output=True, timeout=60)
    assert bad.returncode == 2 and bad.stderr.startswith(b"orvika-sites: ")
