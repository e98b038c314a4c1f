"""run() writes the program's report bytes and stops where the program stops,
with its words."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path
from typing import Optional

import pytest

import orvika
from conftest import SOURCE_DIR, run_program
from scenario_files import generated_scenario_file

HEAD = b"PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\r\n"
GOOD = b"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n"


def run_both(tmp_path: Path, scenarios: bytes):
    """The program's run and run()'s on the same file: (program, report
    bytes of run(), the ValueError or None)."""
    (tmp_path / "program").mkdir()
    program = run_program(tmp_path / "program", scenarios)
    (tmp_path / "in.txt").write_bytes(scenarios)
    error: Optional[orvika.ScenarioFileError] = None
    try:
        orvika.run(tmp_path / "in.txt", tmp_path / "out.txt")
    except orvika.ScenarioFileError as e:
        error = e
    return program, (tmp_path / "out.txt").read_bytes(), error


FINISHING_FILES = {
    "the example file": (SOURCE_DIR / "examples" / "scenarios.txt").read_bytes(),
    "generated: nulls, repeats, records over lines, every spelling":
        generated_scenario_file(1500, seed=11),
    "another generated file": generated_scenario_file(800, seed=12),
    "only the first line": HEAD,
    "a first line without its end": b"PERIOD",
    "a short last record keeps the store": HEAD + GOOD + b"0.3 7\r\n",
    "a null Z1 keeps the previous record's default":
        HEAD + GOOD + b"0.2 6.5 1 0 3 45 270 0 , 20 18.5 18.5\r\n",
    "a null in a fresh store is zero":
        HEAD + b"0.2,,1 0 3 45 760 0 -999 20 18.5 18.5\r\n",
    "period 12 ends the file": HEAD + GOOD + b"12 1 1 1 1 1 1 1 1 1 1 1\r\n" + GOOD,
    "a NaN result and asterisks": HEAD + b"0.2 6.5 1 0 3 45 nan 0 -999 20 18.5 18.5\r\n"
        b"0.2 6.5 1 0 3 45 760 0 40 20 18.5 -1e6\r\n",
    "CR alone ends a line's content": HEAD + b"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r"
        b"junk\n0.3 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n",
}


@pytest.mark.parametrize("name", FINISHING_FILES)
def test_the_report_bytes_are_the_programs(tmp_path, name):
    program, report, error = run_both(tmp_path, FINISHING_FILES[name])
    assert error is None
    assert program.status == 0 and program.stderr == b""
    assert report == program.report


def test_run_returns_the_number_of_result_lines(tmp_path):
    (tmp_path / "in.txt").write_bytes(HEAD + GOOD * 3)
    assert orvika.run(str(tmp_path / "in.txt"), str(tmp_path / "out.txt")) == 3


REJECTED = {
    "period not in the table": (b"0.015 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n",
                                "*  0.015-sec period is not in ORVIKA model."),
    "period NaN": (b"nan 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n",
                   "* NaN   -sec period is not in ORVIKA model."),
    "both fault flags": (b"0.2 6.5 1 1 3 45 760 0 -999 20 30 18.5\r\n",
                         "F_RV and F_NM can not be 1 at the same time"),
    "R_JB above R_Rup": (b"0.2 6.5 1 0 3 45 760 0 -999 20 21 18.5\r\n",
                         "R_JB can not be greater than R_Rup"),
    "R_Rup below Z_TOR": (b"0.2 6.5 1 0 30 45 760 0 -999 20 18.5 18.5\r\n",
                          "R_Rup can not be less than Z_TOR"),
}


@pytest.mark.parametrize("name", REJECTED)
def test_a_rejected_scenario_keeps_the_lines_before_it_and_says_what_the_console_says(
        tmp_path, name):
    bad, message = REJECTED[name]
    program, report, error = run_both(tmp_path, HEAD + GOOD + GOOD + bad + GOOD)
    assert report == program.report
    assert report.count(b"\r\n") == 4  # title, heading, two result lines
    assert str(error) == message
    # The console shows the message on the line after the second reply.
    assert program.console.endswith(b"\n" + message.encode() + b"\n")
    assert error.exit_status == program.status == 1


RUN_TIME_ERRORS = {
    "an invalid character": (HEAD + GOOD + b"0.2 6.5 1 0 3 45 7x60 0 -999 20 18.5 18.5\r\n", 3),
    "a value out of range": (HEAD + GOOD + b"0.2 1E39 1 0 3 45 760 0 -999 20 18.5 18.5\r\n", 3),
    "a quote for a number": (HEAD + b"0.2 6.5 '1' 0 3 45 760 0 -999 20 18.5 18.5\r\n", 2),
    "a complex number": (HEAD + b"0.2 6.5\r\n(1,0) 0 3 45 760 0 -999 20 18.5 18.5\r\n", 3),
    "an invalid repeat count": (HEAD + GOOD + GOOD + b"0*5 1\r\n", 4),
    "no first line": (b"", 0),
    "the cosh range": (HEAD + GOOD + b"0.2 100 1 0 3 45 760 0 40 20 18.5 18.5\r\n", 3),
}


def where(line: int) -> str:
    """How an error names the line of the scenario file: an empty one has none."""
    return f"line {line}" if line else "an empty file (no first line)"


@pytest.mark.parametrize("name", RUN_TIME_ERRORS)
def test_a_run_time_error_keeps_the_lines_before_it_and_gives_the_programs_report(tmp_path, name):
    scenarios, line = RUN_TIME_ERRORS[name]
    program, report, error = run_both(tmp_path, scenarios)
    assert report == program.report
    assert error is not None
    assert str(error) == f"{tmp_path / 'in.txt'}, {where(line)}:\n" + program.stderr.decode().rstrip("\n")
    assert error.lineno == line
    assert error.exit_status == program.status


def test_a_longer_report_file_is_cut_after_the_last_line(tmp_path):
    (tmp_path / "in.txt").write_bytes(HEAD + GOOD)
    (tmp_path / "out.txt").write_bytes(b"x" * 100_000)
    assert orvika.run(tmp_path / "in.txt", tmp_path / "out.txt") == 1
    assert (tmp_path / "out.txt").read_bytes().count(b"\r\n") == 3
    assert not (tmp_path / "out.txt").read_bytes().endswith(b"x")


SAME_FILE_SCENARIOS = {
    "the example file": FINISHING_FILES["the example file"],
    # Past the program's output buffer and run()'s pieces: the file that grew
    # without end when its report lines came back as records.
    "200,010 bytes of records": generated_scenario_file(3000, seed=13)[:200_010],
}


@pytest.mark.parametrize("name", SAME_FILE_SCENARIOS)
@pytest.mark.parametrize("spelling", ["same.txt", "./same.txt", "link.txt"])
def test_a_scenario_file_named_as_its_own_report_ends_as_the_programs(tmp_path, name, spelling):
    scenarios = SAME_FILE_SCENARIOS[name]
    for where in ("program", "python"):
        (tmp_path / where).mkdir()
        (tmp_path / where / "same.txt").write_bytes(scenarios)
        os.symlink("same.txt", tmp_path / where / "link.txt")
    # A file size limit for the program, so that a run that loops cannot fill the disk.
    done = subprocess.run(["/bin/sh", "-c", 'ulimit -f 32768 && exec "$0"', os.environ["ORVIKA_BIN"]],
                          cwd=tmp_path / "program", input=f"same.txt\n{spelling}\nq\n".encode(),
                          capture_output=True, timeout=60)
    with pytest.raises(orvika.ScenarioFileError) as caught:
        orvika.run(tmp_path / "python" / "same.txt", tmp_path / "python" / spelling)
    assert (tmp_path / "python" / "same.txt").read_bytes() == (tmp_path / "program" / "same.txt").read_bytes()
    assert (tmp_path / "python" / "same.txt").read_bytes() == scenarios
    assert caught.value.exit_status == done.returncode == 12
    assert str(caught.value) == f"{tmp_path / 'python' / spelling}:\n" + done.stderr.decode().rstrip("\n")
    assert caught.value.lineno is None


def test_a_read_only_scenario_file_named_as_its_own_report_is_refused_as_the_same_file(tmp_path):
    (tmp_path / "same.txt").write_bytes(HEAD + GOOD)
    os.chmod(tmp_path / "same.txt", 0o444)
    with pytest.raises(orvika.ScenarioFileError) as caught:
        orvika.run(tmp_path / "same.txt", tmp_path / "same.txt")
    assert caught.value.exit_status == 12
    assert (tmp_path / "same.txt").read_bytes() == HEAD + GOOD


def test_a_missing_scenario_file_is_pythons_own_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        orvika.run(tmp_path / "none.txt", tmp_path / "out.txt")


def test_a_misspelt_scenario_file_leaves_an_existing_report_untouched(tmp_path):
    (tmp_path / "keep.txt").write_bytes(b"a report worth keeping\r\n" * 10)
    with pytest.raises(FileNotFoundError):
        orvika.run(tmp_path / "typo.txt", tmp_path / "keep.txt")
    assert (tmp_path / "keep.txt").read_bytes() == b"a report worth keeping\r\n" * 10
    with pytest.raises(FileNotFoundError):
        orvika.run(tmp_path / "typo.txt", tmp_path / "new.txt")
    assert not (tmp_path / "new.txt").exists()


BYTES_ABOVE_127 = {
    # (the file, the line of the bad record)
    "in a value": (HEAD + GOOD + b"0.2 6.5 1 0 3 45 760 0 -999 20 18 1\xff8\r\n", 3),
    "a value of them": (HEAD + b"0.2 6.5 1 0 3 45 \xe9\xe8 0 -999 20 18.5 18.5\r\n", 2),
}


@pytest.mark.parametrize("name", BYTES_ABOVE_127)
def test_bytes_above_127_are_single_characters_in_the_programs_message(tmp_path, name):
    scenarios, line = BYTES_ABOVE_127[name]
    program, report, error = run_both(tmp_path, scenarios)
    assert report == program.report and program.status == 4
    text = program.stderr.decode("latin-1").rstrip("\n")
    assert str(error).split(":\n", 1)[1] == text
    assert error.exit_status == 4 and error.lineno == line
    with pytest.raises(orvika.ScenarioFileError) as caught:
        orvika.read_scenarios(tmp_path / "in.txt")
    assert str(caught.value).split(":\n", 1)[1] == text
    assert caught.value.lineno == error.lineno
