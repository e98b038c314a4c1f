"""Helpers for the package's tests: the real program, the C++ batch API, and
generated scenario files. ctest passes the binaries' paths in the environment
(ORVIKA_BIN, ORVIKA_BATCH_REFERENCE) and PYTHONPATH=build/python."""

from __future__ import annotations

import os
import subprocess
from dataclasses import dataclass
from pathlib import Path

import numpy as np
import pytest

SOURCE_DIR = Path(os.environ.get("ORVIKA_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def _binary(variable: str) -> Path:
    value = os.environ.get(variable)
    if not value:
        pytest.fail(f"{variable} is not set: run the tests through ctest")
    return Path(value)


@dataclass
class ProgramRun:
    report: bytes
    console: bytes
    stderr: bytes
    status: int


def run_program(directory: Path, scenarios: bytes) -> ProgramRun:
    """The real orvika on one scenario file, through its console dialogue."""
    (directory / "in.txt").write_bytes(scenarios)
    done = subprocess.run([str(_binary("ORVIKA_BIN"))], cwd=directory, input=b"in.txt\nout.txt\nq\n",
                          capture_output=True, timeout=60)
    return ProgramRun((directory / "out.txt").read_bytes(), done.stdout, done.stderr,
                      done.returncode)


def batch_reference(records: np.ndarray) -> np.ndarray:
    """The C++ batch API on (n, 12) float32 records in file order: (n, 8)
    float32, the six results, the Z1 used and the status."""
    records = np.ascontiguousarray(records, dtype=np.float32)
    done = subprocess.run([str(_binary("ORVIKA_BATCH_REFERENCE"))], input=records.tobytes(),
                          capture_output=True, check=True, timeout=60)
    return np.frombuffer(done.stdout, dtype=np.float32).reshape(-1, 8)


def random_records(n: int, seed: int) -> np.ndarray:
    """(n, 12) float32 records in file order: mostly valid scenarios over every
    period, with some of every status (missing values too), Z1 given or defaulted, and values drawn
    as arbitrary floats (not round decimals) so that every bit is exercised."""
    from orvika import PERIODS

    rng = np.random.default_rng(seed)
    r = np.empty((n, 12), dtype=np.float32)
    r[:, 0] = rng.choice(PERIODS, n)
    r[:, 1] = rng.uniform(4.0, 8.5, n)                       # M
    style = rng.integers(0, 3, n)
    r[:, 2] = style == 1                                     # F_RV
    r[:, 3] = style == 2                                     # F_NM
    r[:, 4] = rng.uniform(0.0, 15.0, n)                      # Z_TOR
    r[:, 5] = rng.uniform(15.0, 90.0, n)                     # DIP
    r[:, 6] = rng.uniform(100.0, 2000.0, n)                  # V_S30
    r[:, 7] = rng.integers(0, 2, n)                          # F_VS
    r[:, 8] = np.where(rng.random(n) < 0.3, -999.0, rng.uniform(0.0, 1500.0, n))  # Z1
    r[:, 9] = r[:, 4] + rng.uniform(0.0, 300.0, n)           # R_Rup
    r[:, 10] = r[:, 9] * rng.uniform(0.0, 1.0, n)            # R_JB
    r[:, 11] = rng.uniform(-200.0, 200.0, n)                 # R_x
    # A few of every way out: period off the table or out of range, the checks,
    # the cosh range.
    k = max(1, n // 100)
    r[:k, 0] = 0.015
    r[k:2 * k, 0] = 11.0
    r[2 * k:3 * k, 2:4] = 1.0
    r[3 * k:4 * k, 10] = r[3 * k:4 * k, 9] + 1.0
    r[4 * k:5 * k, 9] = r[4 * k:5 * k, 4] - 0.5
    r[4 * k:5 * k, 4] = np.maximum(r[4 * k:5 * k, 4], 1.0)
    r[5 * k:6 * k, 1] = 100.0
    # Missing values, one column at a time, Z1 among them (which asks for the default).
    r[6 * k:7 * k][np.arange(k), rng.integers(0, 12, k)] = np.nan
    return r[rng.permutation(n)]


def bits(a: np.ndarray) -> np.ndarray:
    """The bit patterns of float32 values, so NaNs and signed zeros compare too."""
    return np.ascontiguousarray(a, dtype=np.float32).view(np.uint32)
