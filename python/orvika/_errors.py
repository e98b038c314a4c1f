"""The package's exceptions: ValueErrors that say where."""

from __future__ import annotations

from typing import Any, Optional

from orvika._status import _StatusMembers


class ScenarioError(ValueError):
    """A scenario without results where ``errors="raise"``: ``index`` is its
    index in the broadcast shape (a tuple), ``label`` its label in the index
    of the frame or Series it came in (None without one), ``status`` its
    :class:`Status`."""

    __module__ = "orvika"

    def __init__(self, message: str, index: tuple[int, ...], status: _StatusMembers) -> None:
        super().__init__(message)
        self.index = index
        self.label: Any = None
        self.status = status


class ScenarioFileError(ValueError):
    """Where the program ends its run on a scenario file: ``exit_status`` the
    status it would end with (None where only reading), ``lineno`` the line of
    the scenario file reached (for a rejected scenario, the line its record
    ends on)."""

    __module__ = "orvika"

    def __init__(self, message: str, lineno: Optional[int], exit_status: Optional[int]) -> None:
        super().__init__(message)
        self.lineno = lineno
        self.exit_status = exit_status


class SitesFileError(ValueError):
    """A sites file that cannot be read: ``lineno`` its wrong line (None for the
    file as a whole), ``column`` the wrong field's 1-based number on it (None
    for the line as a whole)."""

    __module__ = "orvika"

    def __init__(self, message: str, lineno: Optional[int], column: Optional[int]) -> None:
        super().__init__(message)
        self.lineno = lineno
        self.column = column


class ScenarioFileWarning(UserWarning):
    """Where reading a scenario file stopped before its end, as the program
    stops there: ``lineno`` the line of the record whose PERIOD ended it."""

    __module__ = "orvika"

    def __init__(self, message: str, lineno: int) -> None:
        super().__init__(message)
        self.lineno = lineno
