"""evaluate: the model over numpy arrays, with numpy's broadcasting."""

from __future__ import annotations

import enum
import math
from typing import Literal, Optional

import numpy as np
import numpy.typing as npt
import pandas as pd

from orvika import _orvika

#: The 12 values of a scenario record, in the order they stand in a scenario file.
RECORD_COLUMNS: tuple[str, ...] = tuple(_orvika.record_fields)

#: The 18 columns of a report's result line, in their order.
REPORT_COLUMNS: tuple[str, ...] = tuple(_orvika.report_columns)

#: The six results of the model, in the report's order.
RESULT_COLUMNS: tuple[str, ...] = REPORT_COLUMNS[12:]
assert RESULT_COLUMNS == ("PSA_Ref", "PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma")


def _read_only(a: np.ndarray) -> np.ndarray:
    """``a``, made read-only: results are the model's, not scratch space."""
    a.flags.writeable = False
    return a


#: The 24 periods of the coefficient table in its order (float32), the codes
#: -1 and -2 included; a scenario's PERIOD must equal one of them exactly.
PERIODS: np.ndarray = _read_only(_orvika.periods())

_OUTCOME = _orvika.outcome_dtype()


class Status(enum.IntEnum):
    """Why a scenario has no results, in the order the program tests them.

    The first condition that holds is the scenario's status. The program itself
    stops at each of them: quietly at ``period_out_of_range`` (it goes back to
    its first prompt), with a console message for the period look-up and the
    three checks, with a run-time error for ``cosh_out_of_range``.
    """

    ok = 0
    period_out_of_range = 1  #: PERIOD below -2 or above 10
    period_not_in_table = 2  #: PERIOD not one of PERIODS (exact float32 equality)
    fault_flags_above_one = 3  #: F_RV + F_NM above 1
    r_jb_above_r_rup = 4  #: R_JB above R_Rup
    r_rup_below_z_tor = 5  #: R_Rup below Z_TOR
    cosh_out_of_range = 6  #: a hyperbolic cosine's argument of magnitude 89.415 or more


assert [s.name for s in Status] == list(_orvika.status_names)


def coefficients() -> pd.DataFrame:
    """The coefficient table as a DataFrame.

    One row per period in table order, indexed by ``PeriodIndex`` (1 to 24);
    33 float32 columns named as in the model's code, ``period`` first.
    """
    table = pd.DataFrame(_orvika.coefficient_table(), columns=_orvika.coefficient_names())
    table.index = pd.RangeIndex(1, len(table) + 1, name="PeriodIndex")
    return table


def _cpu_count() -> int:
    """The CPUs this process may run on (its affinity mask), as the library counts them."""
    return int(_orvika.usable_cpus())


# Below this many scenarios per thread, starting a thread costs more than it saves.
_SCENARIOS_PER_THREAD = 16384


def _thread_count(threads: Optional[int], n: int) -> int:
    """The number of threads for ``n`` scenarios, from evaluate's ``threads``."""
    if threads is None:
        return max(1, min(_cpu_count(), n // _SCENARIOS_PER_THREAD))
    if isinstance(threads, bool) or not isinstance(threads, (int, np.integer)):
        raise TypeError(f"threads must be an int or None, not {type(threads).__name__}")
    if threads == -1:
        return _cpu_count()
    if threads < 1:
        raise ValueError(f"threads must be at least 1, or -1 for every CPU; got {threads}")
    return int(threads)


def _as_float32(name: str, value: npt.ArrayLike) -> np.ndarray:
    """``value`` as a float32 array, unbroadcast; a TypeError unless real numbers."""
    a = np.asarray(value)
    if a.dtype.kind not in "biuf":
        raise TypeError(f"{name} must be real numbers, not {a.dtype}")
    # One cast, round to nearest: float64 and int64 go straight to float32,
    # never through another precision.
    return a if a.dtype == np.float32 else a.astype(np.float32)


def _flat_column(a: np.ndarray, shape: tuple[int, ...]) -> np.ndarray:
    """``a`` broadcast to ``shape``, flattened: one value as it is, otherwise a
    view where numpy can make one (broadcasting gives stride 0), else a copy."""
    if a.shape == shape:
        return a.reshape(-1)
    if a.size == 1:
        return a.reshape(1)
    return np.broadcast_to(a, shape).reshape(-1)


class Evaluation:
    """What :func:`evaluate` gives: the results, the ``Z1`` used and a status
    per scenario, as arrays of the broadcast shape.

    Attributes ``PSA_Ref``, ``PSA``, ``NL0``, ``Tau``, ``Sigma_N0``,
    ``Total_Sigma`` (float32, NaN where the status is not ok), ``Z1`` (the
    value the model used: the default where -999 or less asked for one),
    ``status`` (uint8, the values of :class:`Status`), ``cosh_step`` and
    ``cosh_argument`` (where ``status`` is ``cosh_out_of_range``: the model's
    step and the argument), and ``shape``. The arrays are read-only views of
    one block of memory the C++ wrote.
    """

    __module__ = "orvika"

    def __init__(self, outcomes: np.ndarray, inputs: tuple[np.ndarray, ...],
                 shape: tuple[int, ...]) -> None:
        self._outcomes = outcomes
        # The 12 float32 record columns in file order, flat: n values, or one for all.
        self._inputs = inputs
        self.shape: tuple[int, ...] = shape

    def _field(self, name: str) -> np.ndarray:
        """One field of the outcomes, in the broadcast shape."""
        return _read_only(self._outcomes[name].reshape(self.shape))

    @property
    def PSA_Ref(self) -> np.ndarray:
        """Median pseudo-spectral acceleration on reference rock (g)."""
        return self._field("PSA_Ref")

    @property
    def PSA(self) -> np.ndarray:
        """Median pseudo-spectral acceleration at the site (g)."""
        return self._field("PSA")

    @property
    def NL0(self) -> np.ndarray:
        """Slope of the nonlinear site response at the reference motion."""
        return self._field("NL0")

    @property
    def Tau(self) -> np.ndarray:
        """Between-event standard deviation of ln PSA."""
        return self._field("Tau")

    @property
    def Sigma_N0(self) -> np.ndarray:
        """Within-event standard deviation of ln PSA."""
        return self._field("Sigma_N0")

    @property
    def Total_Sigma(self) -> np.ndarray:
        """Total standard deviation of ln PSA."""
        return self._field("Total_Sigma")

    @property
    def Z1(self) -> np.ndarray:
        """The Z1 the model used (m)."""
        return self._field("Z1")

    @property
    def status(self) -> np.ndarray:
        """The :class:`Status` of each scenario, as uint8."""
        return self._field("status")

    @property
    def cosh_step(self) -> np.ndarray:
        """The model's step (1 to 23) whose cosh argument was out of range;
        meaningful only where ``status`` is ``cosh_out_of_range``."""
        return self._field("cosh_step")

    @property
    def cosh_argument(self) -> np.ndarray:
        """That argument, where ``status`` is ``cosh_out_of_range``."""
        return self._field("cosh_argument")

    @property
    def ok(self) -> np.ndarray:
        """True where the scenario has results."""
        return self.status == Status.ok

    @property
    def size(self) -> int:
        """The number of scenarios."""
        return int(self._outcomes.shape[0])

    def __len__(self) -> int:
        """The length of the first axis; like a 0-d array, a single scenario has none."""
        if not self.shape:
            raise TypeError("len() of an evaluation of a single scenario")
        return self.shape[0]

    def __repr__(self) -> str:
        bad = int(np.count_nonzero(self._outcomes["status"]))
        return f"<orvika.Evaluation of {self.size} scenarios, shape {self.shape}, {bad} not ok>"

    def message(self, index: int | tuple[int, ...]) -> str:
        """The program's words for one scenario's status ("" when ok).

        ``index`` is a flat index or an index into :attr:`shape`.
        """
        flat = int(np.ravel_multi_index(index, self.shape)) if isinstance(index, tuple) else int(index)
        o = self._outcomes[flat]
        record = np.array([c[flat if c.shape[0] > 1 else 0] for c in self._inputs],
                          dtype=np.float32)
        return _orvika.scenario_message(record, int(o["status"]), int(o["cosh_step"]),
                                        float(o["cosh_argument"]))

    def to_frame(self) -> pd.DataFrame:
        """A DataFrame in the report's column order: the 12 inputs (``Z1`` as
        the model used it), the six results, and ``status`` as a categorical of
        :class:`Status` names. One row per scenario, in C order of
        :attr:`shape`. :func:`write_report` writes such a frame.
        """
        inputs = dict(zip(RECORD_COLUMNS, self._inputs))
        columns: dict[str, object] = {}
        for name in REPORT_COLUMNS:
            if name == "Z1" or name in RESULT_COLUMNS:
                columns[name] = np.array(self._outcomes[name])
            else:
                columns[name] = np.array(np.broadcast_to(inputs[name], (self.size,)))
        columns["status"] = pd.Categorical.from_codes(
            self._outcomes["status"].astype(np.int8), categories=[s.name for s in Status])
        return pd.DataFrame(columns)


def evaluate(
    period: npt.ArrayLike,
    M: npt.ArrayLike,
    F_RV: npt.ArrayLike,
    F_NM: npt.ArrayLike,
    Z_TOR: npt.ArrayLike,
    DIP: npt.ArrayLike,
    V_S30: npt.ArrayLike,
    F_VS: npt.ArrayLike,
    R_Rup: npt.ArrayLike,
    R_JB: npt.ArrayLike,
    R_x: npt.ArrayLike,
    Z1: npt.ArrayLike = -999.0,
    *,
    errors: Literal["raise", "mask"] = "raise",
    threads: Optional[int] = None,
) -> Evaluation:
    """The model for every scenario the inputs broadcast to.

    Each scenario goes through what the program does with a record: the
    period range (-2 to 10), the period's row in the table (exact float32
    equality with one of :data:`PERIODS`), ``F_VS0`` from ``F_VS``, the three
    checks in their order (``F_RV + F_NM`` above 1, ``R_JB`` above ``R_Rup``,
    ``R_Rup`` below ``Z_TOR``), the default ``Z1`` where it is -999 or less,
    then the model. The bits are the program's.

    Parameters
    ----------
    period, M, F_RV, F_NM, Z_TOR, DIP, V_S30, F_VS, R_Rup, R_JB, R_x, Z1
        Scalars, lists or arrays of any shape that broadcast together (numpy's
        rules), of any real dtype. Each becomes float32 by one round-to-nearest
        cast, as ``np.float32(x)`` does. The program reads decimal text with
        its own conversion, which agrees with this for every ordinary number
        but can differ in the last bit for rare decimals that lie almost
        exactly between two floats; :func:`orvika.read_scenarios` gives the
        program's own floats for a file.
    errors
        ``"raise"`` (default): a ``ValueError`` for the first scenario (in C
        order) whose status is not ok, naming its index and the program's
        message; it has attributes ``index`` and ``status``. ``"mask"``: no
        exception; the six results are NaN where the status is not ok and the
        status says why.
    threads
        How many threads compute (the GIL is released): ``None`` chooses one
        for small inputs and up to every CPU for large ones; ``-1`` every
        CPU. The results are the same bits for any number.

    Returns
    -------
    Evaluation
        The results, the ``Z1`` used and the status, of the broadcast shape.
    """
    if errors not in ("raise", "mask"):
        raise ValueError(f'errors must be "raise" or "mask", not {errors!r}')
    given = {"PERIOD": period, "M": M, "F_RV": F_RV, "F_NM": F_NM, "Z_TOR": Z_TOR, "DIP": DIP,
             "V_S30": V_S30, "F_VS": F_VS, "Z1": Z1, "R_Rup": R_Rup, "R_JB": R_JB, "R_x": R_x}
    arrays = [_as_float32(name, given[name]) for name in RECORD_COLUMNS]
    shape = np.broadcast_shapes(*(a.shape for a in arrays))
    # A view wherever numpy can give one; the C++ gathers from the strides,
    # and takes a single value for every scenario.
    columns = tuple(_flat_column(a, shape) for a in arrays)
    n = math.prod(shape)
    outcomes = np.empty(n, dtype=_OUTCOME)
    _orvika.evaluate(list(columns), outcomes, _thread_count(threads, n))
    result = Evaluation(outcomes, columns, shape)
    if errors == "raise" and n > 0:
        status = outcomes["status"]
        first = int(np.argmax(status != 0))
        if status[first] != 0:
            index = np.unravel_index(first, shape) if shape else ()
            index = tuple(int(i) for i in index)
            where = "" if not index else f" {index[0] if len(index) == 1 else index}"
            error = ValueError(f"scenario{where}: {result.message(first)}")
            error.index = index  # type: ignore[attr-defined]
            error.status = Status(int(status[first]))  # type: ignore[attr-defined]
            raise error
    return result
