"""Scenario and report files, read and written as the program does."""

from __future__ import annotations

import errno
import io
import os
import stat
import tempfile
import warnings
from typing import Any, BinaryIO, TextIO, Union, cast

import numpy as np
import pandas as pd

from orvika import _orvika
from orvika._errors import ScenarioFileError, ScenarioFileWarning
from orvika._evaluate import REPORT_COLUMNS, Evaluation, period_decimals
from orvika._inputs import RECORD_COLUMNS
from orvika._status import Status

PathLike = Union[str, "os.PathLike[str]"]


def read_scenarios(source: Union[PathLike, BinaryIO, TextIO]) -> pd.DataFrame:
    """A scenario file read exactly as the program reads it.

    ``source`` is a path, or a file object open for reading (binary, or text
    whose characters are single bytes), read from where it stands.

    The first line is skipped whatever it holds; then each record is one
    free-form read of 12 values (blanks, tabs, commas or line ends between
    them; every spelling the program accepts, ``2.5D1``, ``3*``, ``inf``...).
    A null value keeps the previous record's value, as in the program's store,
    which starts from zeros; a ``Z1`` kept that way is the previous record's
    default where that record asked for one, as the program would use it. The
    file ends at its end or at the first ``PERIOD`` below -2 or above 10 (that
    record and the rest are not read), as in the program; that stop is told
    by a :class:`orvika.ScenarioFileWarning` naming the line, and the frame's
    ``attrs["stopped_at_line"]`` holds it (None when the file's end ended
    the reading). Records are not checked: :func:`orvika.evaluate_frame`
    gives each its status.

    Returns a DataFrame of the 12 columns in the file's order
    (:data:`orvika.RECORD_COLUMNS`), one row per record: float32 as the
    program holds them, but ``PERIOD`` float64 of the table's decimal where
    it is one of the table's periods (0.2, not 0.200000003, so that
    ``isin``, merges and ``.loc`` find it; it casts back to the same float32).
    A value the file spells ``NaN`` is NaN, which :func:`orvika.evaluate_frame`
    takes for a missing value (status ``missing_input``) where the program
    computes with it; :func:`orvika.run` does as the program does.

    Text is single bytes, as in the program: a byte above 127 is one
    character (Latin-1) in a message. Ctrl-C stops a long read.

    Raises :class:`orvika.ScenarioFileError` (a ``ValueError``) for a malformed record, with the program's message,
    the record and the position in it, the statement, and the line number in
    the file (also as the attribute ``lineno``); and for a file with no line
    at all (the program's end-of-file error).
    """
    name = _source_name(source)
    records, error, stop = _read_records(source)
    if error is not None:
        message, line = error
        # A file with no line at all has no line to name.
        where = f"line {line}" if line else "an empty file (no first line)"
        raise ScenarioFileError(f"{name}, {where}:\n{message}", line, None)
    assert records is not None
    columns = {column: records[:, k] for k, column in enumerate(RECORD_COLUMNS)}
    columns["PERIOD"] = period_decimals(columns["PERIOD"])
    frame = pd.DataFrame(columns)
    frame.attrs["stopped_at_line"] = None
    if stop is not None:
        line, period = stop
        frame.attrs["stopped_at_line"] = int(line)
        warnings.warn(ScenarioFileWarning(
            f"{name}, line {line}: PERIOD {np.format_float_positional(np.float32(period), unique=True, trim='-')} "
            f"lies outside -2 to 10, where the program stops reading the file: "
            f"{len(frame)} {'record' if len(frame) == 1 else 'records'} read before it, the rest not "
            "(frame.attrs['stopped_at_line'])", int(line)), stacklevel=2)
    return frame


def _source_name(source: Any) -> str:
    if isinstance(source, (str, bytes, os.PathLike)):
        return str(os.fsdecode(source))
    return str(getattr(source, "name", "<file object>"))


def _read_records(source: Any) -> tuple:
    """The C++ reader on a path, or on what a file object holds from where it stands."""
    if isinstance(source, (str, bytes, os.PathLike)):
        with open(source, "rb") as f:
            return _orvika.read_scenarios(f.fileno())
    if not hasattr(source, "read"):
        raise TypeError(f"read_scenarios takes a path or a file object, not {type(source).__name__}")
    data = source.read()
    if isinstance(data, str):
        data = data.encode("latin-1")  # one byte a character, as the program reads
    with tempfile.TemporaryFile() as copy:
        copy.write(data)
        copy.seek(0)
        return _orvika.read_scenarios(copy.fileno())


def read_report(source: Union[PathLike, BinaryIO, TextIO]) -> pd.DataFrame:
    """A report file as a DataFrame, by the rules of ``orvika-report csv``.

    ``source`` is a path, or a file object open for reading (binary, or text
    whose characters are single bytes), read from where it stands.

    One or more reports one after another (title, heading, result lines, CR
    LF). Each result line is a row: the 18 columns under the report's names
    (float64: the values as printed; a field of asterisks, a value too wide for
    its field, is NaN; ``Inf``, ``-Inf`` and ``NaN`` are those floats), then
    ``report``, the 1-based number of the report in the file.

    Raises ``ValueError`` naming the line of the first line no report would
    hold (also as the attribute ``lineno``).
    """
    if isinstance(source, (str, bytes, os.PathLike)):
        with open(source, "rb") as f:
            text = f.read()
    elif hasattr(source, "read"):
        held: Union[bytes, str] = source.read()
        # A text file: one byte a character, as the tool reads.
        text = held.encode("latin-1") if isinstance(held, str) else held
    else:
        raise TypeError(f"read_report takes a path or a file object, not {type(source).__name__}")
    values, report_numbers, _lines, names = _orvika.read_report(text)
    frame = pd.DataFrame(values, columns=names)
    frame["report"] = report_numbers
    return frame


def _report_rows(results: Union[Evaluation, pd.DataFrame]) -> np.ndarray:
    """The (n, 18) float32 fields of the result lines, in report order."""
    frame = results.to_frame() if isinstance(results, Evaluation) else results
    if not isinstance(frame, pd.DataFrame):
        raise TypeError("results must be an orvika.Evaluation or a DataFrame")
    missing = [c for c in REPORT_COLUMNS if c not in frame.columns]
    if missing:
        raise KeyError(f"the results lack the columns {missing}")
    if "status" in frame.columns:
        bad = np.flatnonzero(np.asarray(frame["status"].astype(str) != Status.ok.name))
        if bad.size:
            raise ValueError(
                f"row {bad[0]} has status {frame['status'].iloc[bad[0]]}: the program writes "
                "no result line for it (select the rows whose status is ok)")
    rows = np.empty((len(frame), len(REPORT_COLUMNS)), dtype=np.float32)
    for k, name in enumerate(REPORT_COLUMNS):
        rows[:, k] = frame[name].to_numpy()
    return rows


def write_report(target: Union[PathLike, BinaryIO, TextIO], results: Union[Evaluation, pd.DataFrame]) -> None:
    """The program's report for these scenarios, byte for byte.

    The title line, the heading line and one 125-character result line per
    row, each ended by CR LF; a path's file is replaced, a file object open
    for writing (binary, or text: one character a byte) is written from
    where it stands. ``results`` is an
    :class:`orvika.Evaluation` or a frame with the report's 18 columns (what
    :func:`orvika.evaluate_frame` or :meth:`~orvika.Evaluation.to_frame`
    gives; ``Z1`` the value used). Values are rounded to float32 first, as the
    program's are. A row whose ``status`` is not ok is a ``ValueError``: the
    program never writes a line for one.
    """
    rows = _report_rows(results)
    if isinstance(target, (str, bytes, os.PathLike)):
        with open(target, "wb") as f:
            _orvika.write_report(f.fileno(), rows)
        return
    if not hasattr(target, "write"):
        raise TypeError(f"write_report takes a path or a file object, not {type(target).__name__}")
    with tempfile.TemporaryFile() as copy:
        _orvika.write_report(copy.fileno(), rows)
        copy.seek(0)
        report = copy.read()
    if isinstance(target, io.TextIOBase):
        target.write(report.decode("latin-1"))
    else:
        cast(BinaryIO, target).write(report)


def _same_regular_file(a: os.stat_result, b: os.stat_result) -> bool:
    return stat.S_ISREG(a.st_mode) and stat.S_ISREG(b.st_mode) and (a.st_dev, a.st_ino) == (b.st_dev, b.st_ino)


def run(scenario_path: PathLike, report_path: PathLike) -> int:
    """The program's job on one pair of files, without its dialogue.

    Writes the report the program writes for this scenario file, byte for
    byte: title, heading, then one line per record until the file ends or a
    ``PERIOD`` lies outside -2 to 10, with the program's store starting from
    zeros as in a fresh run. As in the program, the report file is created
    when missing, or written over from its start and cut after the last line.
    A scenario file that cannot be opened (missing: ``FileNotFoundError``;
    the program would create it empty and then meet its end) or a report
    file that cannot be opened raises Python's own error before anything is
    written: an existing report is then left as it was. Ctrl-C stops a long
    run, leaving the lines written so far.

    Returns the number of result lines written.

    Raises :class:`orvika.ScenarioFileError` (a ``ValueError``) where the program ends its run, after writing every
    line before that point: for a rejected scenario (a period not in the table
    or a failed check) with the program's console message; for a malformed
    record, a scenario file with no line, or the cosh range, with the
    program's run-time error report and the line number of the scenario
    file; and for a report that is the scenario file itself under any name (a
    link, another spelling), with the program's report and nothing written.
    The attribute ``lineno`` is the line of the scenario file where the run
    ended (for a rejected scenario, the line its record ends on; 0 for a file
    with no line), ``exit_status`` the status the program would end with.
    """
    # As the program does: an existing report file is written over from its
    # first byte and cut after the last byte written, not emptied first (the
    # same bytes in the end), and a report that is the scenario file itself,
    # under any name, is refused with nothing written.
    # The scenario file first: when it cannot be read, the report is not
    # touched, not even created.
    with open(scenario_path, "rb") as scenarios:
        if stat.S_ISDIR(os.fstat(scenarios.fileno()).st_mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), os.fspath(scenario_path))
        # Before the report is opened, as the program refuses it at its
        # binding: a read-only scenario file is refused for what it is.
        read = os.fstat(scenarios.fileno())
        try:
            written = os.stat(report_path)
        except OSError:
            written = None
        if written is not None and _same_regular_file(read, written):
            message, exit_status = _orvika.report_is_input_error()
            raise ScenarioFileError(f"{os.fspath(report_path)}:\n{message}", None, exit_status)
        report = os.open(report_path, os.O_WRONLY | os.O_CREAT, 0o666)
        try:
            status, message, lines, exit_status, line = _orvika.run_file_pair(
                scenarios.fileno(), report)
        finally:
            try:
                if stat.S_ISREG(os.fstat(report).st_mode):
                    os.ftruncate(report, os.lseek(report, 0, os.SEEK_CUR))
            finally:
                os.close(report)
    if status == "finished":
        return int(lines)
    name = os.fsdecode(scenario_path)
    if status == "rejected":
        # The console's words alone, as the program writes them; where the
        # record stands is the attribute and a note under the traceback.
        error = ScenarioFileError(message, line, exit_status)
        if hasattr(error, "add_note"):
            error.add_note(f"the scenario on {name}, line {line}")
        raise error
    where = f"line {line}" if line else "an empty file (no first line)"
    raise ScenarioFileError(f"{name}, {where}:\n{message}", line, exit_status)
