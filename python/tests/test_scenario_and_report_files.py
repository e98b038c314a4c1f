"""read_scenarios reads as the program reads; write_report writes its bytes;
read_report reads reports as orvika-report csv does."""

from __future__ import annotations

import io
import math

import numpy as np
import pandas as pd
import pytest

import orvika
from conftest import SOURCE_DIR, bits, run_program
from scenario_files import generated_scenario_file
from test_run_matches_program import GOOD, HEAD, RUN_TIME_ERRORS, where

SCENARIO_FILES = {
    "the example file": (SOURCE_DIR / "examples" / "scenarios.txt").read_bytes(),
    "generated": generated_scenario_file(1500, seed=21),
    "a null Z1 keeps the previous record's default":
        HEAD + GOOD + b"0.2 6.5 1 0 3 45 270 0,, 20 18.5 18.5\r\n",
    "a null Z1 after one below -999 keeps that record's default":
        HEAD + b"0.2 6.5 1 0 3 45 760 0 -1000 20 18.5 18.5\r\n0.2,6.5,1,0,3,45,400,0,,20,18.5,18.5\r\n",
}


@pytest.mark.parametrize("name", SCENARIO_FILES)
def test_read_evaluate_and_write_give_the_programs_report(tmp_path, name):
    program = run_program(tmp_path, SCENARIO_FILES[name])
    frame = orvika.evaluate_frame(orvika.read_scenarios(tmp_path / "in.txt"))
    orvika.write_report(tmp_path / "again.txt", frame)
    assert (tmp_path / "again.txt").read_bytes() == program.report


READ_CASES = [
    # (record lines after the first line, the 12 values of each record read)
    (b"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n", [[0.2, 6.5, 1, 0, 3, 45, 760, 0, -999, 20, 18.5, 18.5]]),
    (b"0.2,6.5,1,0,3,45\n760,0,-999\n\n20,18.5,18.5 junk\n", [[0.2, 6.5, 1, 0, 3, 45, 760, 0, -999, 20, 18.5, 18.5]]),
    (b"1 2*5 3*\t/\n", [[1, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0]]),
    (b"1 2 3 4 5 6 7 8 9 10 11 12\n2,,30 /\n", [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
                                              [2, 2, 30, 4, 5, 6, 7, 8, 9, 10, 11, 12]]),
    (b"0.2 2.5D1 .25E2 250E-1 25. +25 --25 1.5E inf -0 E5 2*/\n",
     [[0.2, 25, 25, 25, 25, 25, -25, 1.5, math.inf, 0, 0, 0]]),
    (b"0.2 2.5+1 2.5q1 1 1 1 1 1 1 1 1 1\n", [[0.2, 25, 25, 1, 1, 1, 1, 1, 1, 1, 1, 1]]),
    (b"1 2 3 4 5 6 7 8 9 10 11 12\n-2.5 2\n1 1 1 1 1 1 1 1 1 1 1 1\n", [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]]),
    (b"1 2 3\n", []),  # a short last record: the end of the file, as in the program
    # Below -999 asks for the default too: the null Z1 after it is the default
    # for the V_S30 of the record before (760), not the value that record read.
    (b"0.2 6.5 1 0 3 45 760 0 -1000 20 18.5 18.5\n0.2,6.5,1,0,3,45,400,0,,20,18.5,18.5\n",
     [[0.2, 6.5, 1, 0, 3, 45, 760, 0, -1000, 20, 18.5, 18.5],
      [0.2, 6.5, 1, 0, 3, 45, 400, 0, 23.54487, 20, 18.5, 18.5]]),
]


@pytest.mark.parametrize("lines,want", READ_CASES)
def test_read_scenarios_reads_every_spelling_and_keeps_nulls(tmp_path, lines, want):
    (tmp_path / "s.txt").write_bytes(b"first line, never read: x y z\n" + lines)
    frame = orvika.read_scenarios(tmp_path / "s.txt")
    assert list(frame.columns) == list(orvika.RECORD_COLUMNS)
    assert frame.dtypes["PERIOD"] == np.float64 and all(frame.dtypes[1:] == np.float32)
    np.testing.assert_array_equal(bits(frame.to_numpy(dtype=np.float32)),
                                  bits(np.array(want, dtype=np.float32).reshape(-1, 12)))


@pytest.mark.parametrize("name", [n for n in RUN_TIME_ERRORS if n != "the cosh range"])
def test_read_scenarios_raises_the_programs_read_errors(tmp_path, name):
    scenarios, line = RUN_TIME_ERRORS[name]
    program = run_program(tmp_path, scenarios)
    with pytest.raises(orvika.ScenarioFileError) as caught:
        orvika.read_scenarios(tmp_path / "in.txt")
    assert str(caught.value) == f"{tmp_path / 'in.txt'}, {where(line)}:\n" + program.stderr.decode().rstrip("\n")
    assert caught.value.lineno == line


def test_write_report_of_an_evaluation_and_of_its_frame_are_the_same_bytes(tmp_path):
    res = orvika.evaluate(PERIOD=orvika.PERIODS, M=6.5, F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760,
                          F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5)
    orvika.write_report(tmp_path / "a.txt", res)
    orvika.write_report(tmp_path / "b.txt", res.to_frame())
    data = (tmp_path / "a.txt").read_bytes()
    assert data == (tmp_path / "b.txt").read_bytes()
    lines = data.split(b"\r\n")
    assert lines[0] == b"Veltran and Osterby, 2008" and len(lines[1]) == 130
    assert len(lines) == 24 + 3 and lines[-1] == b"" and all(len(x) == 125 for x in lines[2:-1])


def test_write_report_refuses_rows_the_program_would_not_write(tmp_path):
    res = orvika.evaluate(PERIOD=[0.2, 0.015], M=6.5, F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760,
                          F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5, errors="mask")
    with pytest.raises(ValueError, match="row 1 has status period_not_in_table"):
        orvika.write_report(tmp_path / "a.txt", res)
    orvika.write_report(tmp_path / "a.txt", res.to_frame().query("status == 'ok'"))


def test_read_report_reads_every_report_of_a_file_as_the_csv_command_does(tmp_path):
    first = run_program(tmp_path, HEAD + b"0.2 6.5 1 0 3 45 nan 0 -999 20 18.5 18.5\r\n"
                                          b"0.2 6.5 1 0 3 45 inf 0 -999 20 18.5 -1e6\r\n").report
    second = (SOURCE_DIR / "examples" / "report.txt").read_bytes()
    (tmp_path / "two.txt").write_bytes(first + second)
    frame = orvika.read_report(tmp_path / "two.txt")
    assert list(frame.columns) == list(orvika.REPORT_COLUMNS) + ["report"]
    assert frame["report"].tolist() == [1, 1] + [2] * (len(frame) - 2)
    assert math.isnan(frame["V_S30"][0]) and frame["V_S30"][1] == math.inf
    assert math.isnan(frame["R_x"][1])  # asterisks: the value did not fit its field
    # The example report's CSV, as orvika-report wrote it, holds the same numbers.
    csv = pd.read_csv(SOURCE_DIR / "examples" / "report.csv")
    np.testing.assert_array_equal(frame[frame.report == 2][list(csv.columns)].to_numpy(), csv.to_numpy())


def test_reports_are_written_to_and_read_from_file_objects_as_from_paths(tmp_path):
    frame = orvika.evaluate_frame(orvika.read_scenarios(SOURCE_DIR / "examples" / "scenarios.txt"))
    expected = (SOURCE_DIR / "examples" / "report.txt").read_bytes()
    binary, text = io.BytesIO(), io.StringIO(newline="")
    orvika.write_report(binary, frame)
    orvika.write_report(text, frame)
    with open(tmp_path / "opened.txt", "wb") as f:
        f.write(b"")
        orvika.write_report(f, frame)
    assert binary.getvalue() == expected and text.getvalue().encode("latin-1") == expected
    assert (tmp_path / "opened.txt").read_bytes() == expected
    from_path = orvika.read_report(SOURCE_DIR / "examples" / "report.txt")
    with open(SOURCE_DIR / "examples" / "report.txt", "rb") as f:
        from_file = orvika.read_report(f)
    for read in (from_file, orvika.read_report(io.BytesIO(expected)), orvika.read_report(io.StringIO(text.getvalue(), newline=""))):
        pd.testing.assert_frame_equal(read, from_path)
    with pytest.raises(TypeError, match="a path or a file object"):
        orvika.read_report(3.5)
    with pytest.raises(TypeError, match="a path or a file object"):
        orvika.write_report(3.5, frame)


def test_read_report_names_the_malformed_line(tmp_path):
    report = (SOURCE_DIR / "examples" / "report.txt").read_bytes().split(b"\r\n")
    report[5] = report[5][:60] + b"x" + report[5][61:]
    (tmp_path / "bad.txt").write_bytes(b"\r\n".join(report))
    with pytest.raises(ValueError, match="^line 6: ") as caught:
        orvika.read_report(tmp_path / "bad.txt")
    assert getattr(caught.value, "lineno") == 6
