"""The commands the package installs: ``orvika``, ``orvika-report`` and
``orvika-sites``, the project's own programs, which the wheel carries in
``orvika/bin``. Each entry point becomes that program (``exec``), so its
console, standard streams, exit status and signals are the program's own."""

from __future__ import annotations

import os
import sys
from pathlib import Path

_HERE = Path(__file__).resolve().parent


def _program(name: str) -> Path:
    """The wheel's copy; in a build tree, the one beside the package's directory."""
    for candidate in (_HERE / "bin" / name, _HERE.parent.parent / name):
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return candidate
    sys.stderr.write(f"{name}: this installation of the orvika package carries no {name} program\n")
    raise SystemExit(127)


def _become(name: str) -> None:
    path = _program(name)
    sys.stdout.flush()
    sys.stderr.flush()
    os.execv(path, [name, *sys.argv[1:]])


def orvika() -> None:
    """The console program."""
    _become("orvika")


def orvika_report() -> None:
    """The report tool."""
    _become("orvika-report")


def orvika_sites() -> None:
    """The sites tool."""
    _become("orvika-sites")
