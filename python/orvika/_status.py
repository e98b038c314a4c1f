"""Status: why a scenario has no results, the same in arrays and in frames."""

from __future__ import annotations

import enum
from typing import Any

import numpy as np

from orvika import _orvika


# What each status means, for the class's documentation; the members, their
# names and their codes come from the batch API's own table.
_MEANINGS: dict[str, str] = {
    "ok": "The model's six results.",
    "period_out_of_range": (
        "``PERIOD`` below -2 or above 10. The program stops reading the file "
        "there and goes back to its first prompt without a word."),
    "period_not_in_table": (
        "``PERIOD`` is not one of :data:`orvika.PERIODS` (exact float32 "
        "equality, no tolerance). The program writes the period message and "
        "ends its run."),
    "fault_flags_above_one": "``F_RV + F_NM`` above 1 (0.5 and 0.5 pass).",
    "r_jb_above_r_rup": "``R_JB`` above ``R_Rup``.",
    "r_rup_below_z_tor": "``R_Rup`` below ``Z_TOR``.",
    "cosh_out_of_range": (
        "A hyperbolic cosine's argument of magnitude 89.415 or more inside "
        "the model (an extreme ``M`` or ``Z1``); the program ends with a "
        "run-time error. ``cosh_step`` and ``cosh_argument`` say where."),
    "missing_input": (
        "A missing value (NaN, a masked element, ``pandas.NA``) in any input "
        "but ``Z1``; a missing ``Z1`` asks for the default, as -999 does. The "
        "program itself reads the text ``NaN`` as a number and computes with "
        "it: :func:`orvika.run` does as the program does."),
}


class _StatusNames(enum.EnumMeta):
    """Lists the statuses and their own methods, not str's: help(Status)
    tells what a status is, not the string methods it also has."""

    def __dir__(cls) -> list[str]:
        return sorted(set(cls.__members__) | {"code", "from_code", "__str__", "__doc__", "__module__"})


class _StatusMembers(str, enum.Enum, metaclass=_StatusNames):
    """What every status is and does; the members come from the table."""

    def __str__(self) -> str:
        return str(self.value)

    @property
    def code(self) -> int:
        """The number the ``status`` arrays hold for this status."""
        return _CODES[self]

    @classmethod
    def from_code(cls, code: int) -> _StatusMembers:
        """The status whose ``code`` this is."""
        return _BY_CODE[int(code)]


def _status_doc(names: list[str]) -> str:
    lines = [
        "Why a scenario has no results.",
        "",
        "A member is its name as a string, so a frame's ``status`` column (a",
        "categorical of these names) and an :class:`Evaluation`'s ``status`` array",
        "(uint8 codes) both select with it: ``frame[frame.status == Status.ok]``,",
        "``res.PSA[res.status == Status.ok]``; ``\"ok\"`` works as well. ``code`` is",
        "the number the arrays hold, the batch API's.",
        "",
        "The first condition that holds is the status; ``missing_input`` is tested",
        "first, then the others in the order of their codes, which is the order",
        "in which the program tests them:",
        "",
    ]
    for code, name in enumerate(names):
        lines.append(f"{name} ({code})")
        lines.append("    " + _MEANINGS.get(name, ""))
    return "\n".join(lines) + "\n"


#: The statuses, named and numbered as the batch API's table has them.
Status = _StatusMembers(  # type: ignore[call-overload]
    "Status", [(name, name) for name in _orvika.status_names], module="orvika", qualname="Status")
Status.__doc__ = _status_doc(list(_orvika.status_names))

# Annotated by the base: Status is made at run time, so type checkers know
# its members' type, not the class itself.
_BY_CODE: tuple[_StatusMembers, ...] = tuple(Status)
_CODES: dict[_StatusMembers, int] = {s: k for k, s in enumerate(_BY_CODE)}

#: The statuses' names in code order: the categories of a frame's status column.
STATUS_NAMES: tuple[str, ...] = tuple(s.value for s in _BY_CODE)


def _code_of(other: Any) -> Any:
    """A status or its name as its code, a list or tuple of them as their
    codes; anything else as it is."""
    if isinstance(other, str):
        return Status(other).code
    if isinstance(other, (list, tuple)) and any(isinstance(x, str) for x in other):
        return [_code_of(x) for x in other]
    return other


class _OwnNames(type):
    """Lists the class's own names: help(StatusArray) tells what it adds to
    an ndarray, not the whole of numpy's ndarray again."""

    def __dir__(cls) -> list[str]:
        return sorted(cls.__dict__)


class StatusArray(np.ndarray, metaclass=_OwnNames):
    """The uint8 status codes of :class:`Status`, an ordinary numpy array that
    also compares equal to a :class:`Status` or its name:
    ``res.status == Status.ok``, ``res.status != "missing_input"``.
    :meth:`names` gives the names."""

    __module__ = "orvika"

    def __eq__(self, other: Any) -> Any:
        return np.equal(self.view(np.ndarray), _code_of(other))

    def __ne__(self, other: Any) -> Any:
        return np.not_equal(self.view(np.ndarray), _code_of(other))

    __hash__ = None

    def names(self) -> np.ndarray:
        """The statuses' names, an object array of the same shape."""
        return np.asarray(STATUS_NAMES, dtype=object)[self.view(np.ndarray)]


def status_array(codes: np.ndarray) -> StatusArray:
    """``codes`` (uint8) seen as a StatusArray, no copy."""
    return codes.view(StatusArray)
