"""evaluate: the model over numpy arrays, with numpy's broadcasting."""

from __future__ import annotations

import math
from collections.abc import Iterator, Mapping
from typing import Any, Literal, Optional, Union, overload

import numpy as np
import numpy.typing as npt
import pandas as pd

from orvika import _orvika
from orvika._errors import ScenarioError
from orvika._inputs import (DEFAULTS, RECORD_COLUMNS, as_float32, broadcast_shape, common_index,
                             gather_columns, missing_marks)
from orvika._status import STATUS_NAMES, Status, StatusArray, status_array

#: The 18 columns of a report's result line, in their order.
REPORT_COLUMNS: tuple[str, ...] = tuple(_orvika.report_columns)

#: The six results of the model, in the report's order.
RESULT_COLUMNS: tuple[str, ...] = REPORT_COLUMNS[12:]
assert RESULT_COLUMNS == ("PSA_Ref", "PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma")

#: The 24 periods of the coefficient table in its order (float32), the codes
#: -1 and -2 included; a scenario's PERIOD must equal one of them exactly.
PERIODS: np.ndarray = _orvika.periods()
PERIODS.flags.writeable = False

#: The same periods as the decimals the table gives (float64: 0.2, not
#: 0.200000003), as frames show them.
PERIOD_DECIMALS: np.ndarray = np.array(
    [float(np.format_float_positional(p, unique=True)) for p in PERIODS])
PERIOD_DECIMALS.flags.writeable = False
assert (PERIOD_DECIMALS.astype(np.float32) == PERIODS).all()

def period_decimals(PERIOD: np.ndarray) -> np.ndarray:
    """float64 periods: the table's decimal where the float32 is one of
    :data:`PERIODS`, else the float32's own value (which casts back to it)."""
    p = np.asarray(PERIOD, dtype=np.float32)
    out: np.ndarray = p.astype(np.float64)
    rows = _orvika.period_rows(p)
    hit = rows > 0
    out[hit] = PERIOD_DECIMALS[rows[hit] - 1]
    return out


def _decimal(p: float) -> str:
    return np.format_float_positional(np.float32(p), unique=True, trim="-")


def period_not_in_table_message(PERIOD: float) -> str:
    """Why a PERIOD has no row: the two periods of the table nearest it, and
    the table's periods. The table's rows are used as they are, never
    interpolated between."""
    p = float(np.float32(PERIOD))
    spectral = np.sort(PERIODS[PERIODS > 0]).astype(np.float64)
    if spectral[0] < p < spectral[-1]:
        # The two it lies between.
        above = int(np.searchsorted(spectral, p))
        near = [spectral[above - 1], spectral[above]]
    else:
        table = PERIODS.astype(np.float64)
        near = sorted(table[np.argsort(np.abs(table - p), kind="stable")[:2]])
    listed = ", ".join(_decimal(x) for x in PERIODS)
    return (f"PERIOD {_decimal(p)} s is not one of the model's periods: the nearest are "
            f"{_decimal(near[0])} and {_decimal(near[1])}, and the model is not "
            f"interpolated between periods. The table's periods (s; -1 and -2 are codes): {listed}")


def coefficients() -> pd.DataFrame:
    """The coefficient table as a DataFrame.

    One row per period in table order, indexed by ``PeriodIndex`` (1 to 24);
    33 float32 columns named as in the model's code, ``period`` first. Row 1
    (``period`` -1) repeats row 3 (0.01 s) value for value; row 2 (-2) has
    coefficients of its own. The table gives the two codes no other meaning.
    """
    table = pd.DataFrame(_orvika.coefficient_table(), columns=_orvika.coefficient_names())
    table.index = pd.RangeIndex(1, len(table) + 1, name="PeriodIndex")
    return table


def _cpu_count() -> int:
    """The CPUs this process may run on (its affinity mask), as the library counts them."""
    return int(_orvika.usable_cpus())


# Below this many scenarios per thread, starting a thread costs more than it saves.
_SCENARIOS_PER_THREAD = 16384


def thread_count(threads: Optional[int], n: int) -> int:
    """The number of threads for ``n`` scenarios, from evaluate's ``threads``:
    never more than the CPUs this process may use (more would give the same
    bits no sooner)."""
    cpus = _cpu_count()
    if threads is None:
        return max(1, min(cpus, n // _SCENARIOS_PER_THREAD))
    if isinstance(threads, bool) or not isinstance(threads, (int, np.integer)):
        raise TypeError(f"threads must be an int or None, not {type(threads).__name__}")
    if threads == -1:
        return cpus
    if threads < 1:
        raise ValueError(f"threads must be at least 1, or -1 for every CPU; got {threads}")
    return int(min(threads, cpus))


_RESULT_FIELDS = RESULT_COLUMNS + ("Z1",)


def compute(columns: list[np.ndarray], n: int, threads: int, period_decimal: bool = False,
            copies: Optional[list[Optional[np.ndarray]]] = None) -> dict[str, np.ndarray]:
    """The outcomes of n scenarios from 12 flat float32 columns (n values or
    one): one contiguous array per field; ``PERIOD_decimal`` too if asked;
    each column into its array of ``copies`` where one is given."""
    out: dict[str, np.ndarray] = {name: _orvika.fresh_array(n, np.float32) for name in _RESULT_FIELDS}
    out["status"] = _orvika.fresh_array(n, np.uint8)
    # Zeroed pages cost nothing until written, and only a cosh status writes
    # (fresh_array's memory may hold an earlier array's values).
    out["cosh_step"] = np.zeros(n, dtype=np.int32)
    out["cosh_argument"] = np.zeros(n, dtype=np.float32)
    decimal = np.empty(n, dtype=np.float64) if period_decimal else None
    _orvika.evaluate(columns, (*(out[k] for k in _RESULT_FIELDS), out["status"], out["cosh_step"],
                               out["cosh_argument"], decimal), PERIOD_DECIMALS,
                    copies if copies is not None else [None] * 12, threads)
    if decimal is not None:
        out["PERIOD_decimal"] = decimal
    return out


def flat_column(a: np.ndarray, shape: tuple[int, ...]) -> np.ndarray:
    """``a`` broadcast to ``shape``, flattened: one value as it is, otherwise a
    view where numpy can make one (broadcasting gives stride 0), else a copy."""
    if a.shape == shape:
        return a.reshape(-1)
    if a.size == 1:
        return a.reshape(1)
    return np.broadcast_to(a, shape).reshape(-1)


def first_failure(status: np.ndarray, shape: tuple[int, ...],
                  message: Any, labels: Optional[pd.Index] = None) -> Optional[ScenarioError]:
    """The ValueError for the first scenario (C order) whose status is not
    ok, or None: it names the index (the label, where the scenarios come
    with an index of labels other than their positions) and the words, and
    has the attributes ``index``, ``label`` and ``status``."""
    flat = status.reshape(-1)
    if flat.size == 0:
        return None
    first = int(np.argmax(flat != 0))
    if flat[first] == 0:
        return None
    index = tuple(int(i) for i in np.unravel_index(first, shape)) if shape else ()
    where = "" if not index else f" {index[0] if len(index) == 1 else index}"
    label = None
    if labels is not None and len(shape) == 1 and len(labels) == shape[0]:
        label = labels[first]
        if not labels.equals(pd.RangeIndex(len(labels))):
            where = f" {label!r} (row {first})"
    error = ScenarioError(f"scenario{where}: {message(first)}", index, Status.from_code(int(flat[first])))
    error.label = label
    return error


class Evaluation:
    """What :func:`evaluate` gives: the results, the ``Z1`` used and a status
    per scenario, as arrays of the broadcast shape.

    Attributes (numpy arrays of :attr:`shape`, ordinary and writable, one
    value per scenario):

    ``PSA_Ref``
        Median pseudo-spectral acceleration on reference rock (g).
    ``PSA``
        Median pseudo-spectral acceleration at the site (g).
    ``NL0``
        Slope of the nonlinear site response at the reference motion
        (no unit: d ln PSA / d ln PSA_Ref).
    ``Tau``, ``Sigma_N0``, ``Total_Sigma``
        Between-event, within-event and total standard deviations of ln PSA
        (natural-log units).
    ``Z1``
        The Z1 the model used (m): the default where -999 or less, or a
        missing value, asked for one.
    ``status``
        A :class:`StatusArray` of :class:`Status` codes (uint8); it compares
        equal to a :class:`Status` or its name.
    ``cosh_step``, ``cosh_argument``
        Where ``status`` is ``cosh_out_of_range``: the model's step (1 to 23)
        and the argument; 0 elsewhere.

    The six results are float32, NaN where the status is not ok. For PERIOD
    -1 and -2, the two codes the table holds as periods of their own, the
    model gives the same six quantities with no unit stated: row -1 repeats
    the 0.01 s row value for value, row -2 has coefficients of its own.

    An evaluation indexes as its arrays do (``res[0]``, ``res[:, 2]``,
    ``res[res.ok]`` give evaluations of those scenarios), iterates over its
    first axis and has ``len()``, ``shape``, ``ndim`` and ``size``. The inputs
    are kept as copies, so the caller's arrays may change afterwards.
    """

    __module__ = "orvika"

    def __init__(self, results: dict[str, np.ndarray],
                 inputs: Union[dict[str, np.ndarray], np.ndarray],
                 shape: tuple[int, ...], index: Optional[pd.Index] = None,
                 marked: Optional[dict[str, np.ndarray]] = None) -> None:
        self._results = results
        # Where an input's missing values were marked (masked, pd.NA, None)
        # rather than given as NaN, each broadcastable to shape, so that a
        # message does not call them NaN.
        self._marked: dict[str, np.ndarray] = marked or {}
        # The 12 float32 record values as given (Z1 too), each broadcastable
        # to shape; or, for one scenario, its record of 12 floats.
        self._given = inputs
        self.shape: tuple[int, ...] = shape
        self.index: Optional[pd.Index] = index if len(shape) == 1 else None

    @property
    def _inputs(self) -> dict[str, np.ndarray]:
        if isinstance(self._given, np.ndarray):
            self._given = {name: self._given[k:k + 1].reshape(())
                           for k, name in enumerate(RECORD_COLUMNS)}
        return self._given

    # The results ---------------------------------------------------------------

    @property
    def PSA_Ref(self) -> np.ndarray:
        """Median pseudo-spectral acceleration on reference rock (g)."""
        return self._results["PSA_Ref"]

    @property
    def PSA(self) -> np.ndarray:
        """Median pseudo-spectral acceleration at the site (g)."""
        return self._results["PSA"]

    @property
    def NL0(self) -> np.ndarray:
        """Slope of the nonlinear site response at the reference motion (no unit)."""
        return self._results["NL0"]

    @property
    def Tau(self) -> np.ndarray:
        """Between-event standard deviation of ln PSA."""
        return self._results["Tau"]

    @property
    def Sigma_N0(self) -> np.ndarray:
        """Within-event standard deviation of ln PSA."""
        return self._results["Sigma_N0"]

    @property
    def Total_Sigma(self) -> np.ndarray:
        """Total standard deviation of ln PSA."""
        return self._results["Total_Sigma"]

    @property
    def Z1(self) -> np.ndarray:
        """The Z1 the model used (m)."""
        return self._results["Z1"]

    @property
    def status(self) -> StatusArray:
        """The :class:`Status` of each scenario, as uint8 codes."""
        return status_array(self._results["status"])

    @property
    def cosh_step(self) -> np.ndarray:
        """The model's step (1 to 23) whose cosh argument was out of range;
        meaningful only where ``status`` is ``cosh_out_of_range``."""
        return self._results["cosh_step"]

    @property
    def cosh_argument(self) -> np.ndarray:
        """That argument, where ``status`` is ``cosh_out_of_range``."""
        return self._results["cosh_argument"]

    @property
    def ok(self) -> np.ndarray:
        """True where the scenario has results."""
        return np.asarray(self._results["status"] == 0)

    # As a container --------------------------------------------------------------

    @property
    def size(self) -> int:
        """The number of scenarios."""
        return math.prod(self.shape)

    @property
    def ndim(self) -> int:
        return len(self.shape)

    def __len__(self) -> int:
        """The length of the first axis; like a 0-d array, a single scenario has none."""
        if not self.shape:
            raise TypeError("len() of an evaluation of a single scenario")
        return self.shape[0]

    def __getitem__(self, key: Any) -> Evaluation:
        """The evaluation of the scenarios numpy's indexing selects."""
        if isinstance(key, Evaluation):
            raise TypeError("index an evaluation with an index or a boolean array, not an evaluation")
        results = {name: a[key] for name, a in self._results.items()}
        shape = results["PSA"].shape
        inputs = {name: np.broadcast_to(a, self.shape)[key] for name, a in self._inputs.items()}
        index = None
        if self.index is not None and len(shape) == 1:
            index = self.index[key[0] if isinstance(key, tuple) and len(key) == 1 else key]
        marked = {name: np.broadcast_to(m, self.shape)[key] for name, m in self._marked.items()}
        return Evaluation(results, inputs, shape, index, marked)

    def __iter__(self) -> Iterator[Evaluation]:
        if not self.shape:
            raise TypeError("iteration over an evaluation of a single scenario")
        for i in range(self.shape[0]):
            yield self[i]

    def __repr__(self) -> str:
        bad = int(np.count_nonzero(self._results["status"]))
        what = "scenario" if self.size == 1 else "scenarios"
        return f"<orvika.Evaluation of {self.size} {what}, shape {self.shape}, {bad} not ok>"

    def message(self, index: Union[int, tuple[int, ...]]) -> str:
        """The words for one scenario's status ("" when ok): the program's
        console message for the checks; for a period not in the table, the
        period, the two of the table's nearest it and the table's periods
        (the model is not interpolated); the run-time error and the model's
        step for the cosh range; the missing inputs' names.

        ``index`` is a flat index or an index into :attr:`shape`.
        """
        flat = int(np.ravel_multi_index(index, self.shape)) if isinstance(index, tuple) else int(index)
        if not -self.size <= flat < self.size:
            raise IndexError(f"scenario {flat} of {self.size}")
        record = np.array([np.broadcast_to(self._inputs[name], self.shape).reshape(-1)[flat]
                           for name in RECORD_COLUMNS], dtype=np.float32)
        status = int(self._results["status"].reshape(-1)[flat])
        if status == Status.period_not_in_table.code:
            return period_not_in_table_message(record[0])
        text = str(_orvika.scenario_message(
            record, status, int(self._results["cosh_step"].reshape(-1)[flat]),
            float(self._results["cosh_argument"].reshape(-1)[flat])))
        if status == Status.missing_input.code and self._marked:
            text = self._missing_words(record, flat)
        return text

    def _missing_words(self, record: np.ndarray, flat: int) -> str:
        """The missing inputs of one scenario: "missing value in M" where the
        value was marked (masked, NA), "missing value (NaN) in R_Rup" where it
        was a NaN."""
        marked: list[str] = []
        nan: list[str] = []
        for k, name in enumerate(RECORD_COLUMNS):
            if name == "Z1" or not np.isnan(record[k]):
                continue
            m = self._marked.get(name)
            (marked if m is not None and np.broadcast_to(m, self.shape).reshape(-1)[flat] else nan).append(name)
        words = [f"missing value (NaN) in {', '.join(nan)}"] if nan else []
        if marked:
            words.append(f"missing value in {', '.join(marked)}")
        return "; ".join(words)

    # Beyond the median -------------------------------------------------------------

    def _spread(self, function: Any, arg: Any, dtype: Any, method: str, name: str) -> np.ndarray:
        a = np.asarray(arg, dtype=dtype)
        shape = broadcast_shape(f"Evaluation.{method}", {"the evaluation": self.shape, name: a.shape})
        median, sigma, value = (np.ascontiguousarray(np.broadcast_to(x, shape)).reshape(-1)
                                for x in (self.PSA, self.Total_Sigma, a))
        out: np.ndarray = function(median, sigma, value)
        return out.reshape(shape)

    def quantile(self, p: npt.ArrayLike) -> np.ndarray:
        """The motion at the site not exceeded with probability ``p``:
        PSA x exp(z_p x Total_Sigma), z_p the standard normal quantile
        (float32, the unit of PSA). As :func:`numpy.quantile` takes it, a
        list of probabilities is a new first axis: ``res.quantile([0.16,
        0.5, 0.84])`` has shape ``(3,) + res.shape``. A ``p`` of two or more
        dimensions broadcasts against :attr:`shape` (so ``p[:, None]`` pairs
        nothing, ``p`` of the evaluation's own shape pairs scenario by
        scenario). NaN where the status is not ok or ``p`` is outside (0, 1)."""
        a = np.asarray(p, dtype=np.float64)
        if a.ndim == 1:
            a = a.reshape(a.shape + (1,) * self.ndim)
        return self._spread(_orvika.motion_quantile, a, np.float64, "quantile", "p")

    def exceedance(self, level: npt.ArrayLike) -> np.ndarray:
        """P(motion > ``level``) under the model's log-normal spread:
        Q((ln level - ln PSA) / Total_Sigma), Q the standard normal upper
        tail (float32; ``level`` in the unit of PSA). ``level`` broadcasts
        against :attr:`shape` as numpy does: unlike :meth:`quantile`'s
        probabilities, a list of levels is no new axis, so a list as long
        as the last axis pairs each level with its scenario. For every
        level at every scenario give the levels an axis of their own:
        ``np.reshape(levels, (-1,) + (1,) * res.ndim)``, shape
        ``(len(levels),) + res.shape``. NaN where the status is not ok or
        ``level`` is not above 0."""
        return self._spread(_orvika.exceedance_probability, level, np.float32, "exceedance", "level")

    def epsilon(self, level: npt.ArrayLike) -> np.ndarray:
        """(ln level - ln PSA) / Total_Sigma: how many standard deviations
        ``level`` lies above the median (float32). ``level`` broadcasts
        against :attr:`shape` as for :meth:`exceedance`: a list of levels is
        no new axis, as it is for :meth:`quantile`."""
        return self._spread(_orvika.motion_epsilon, level, np.float32, "epsilon", "level")

    # As a frame --------------------------------------------------------------------

    def to_frame(self) -> pd.DataFrame:
        """A DataFrame in the report's column order: the 12 inputs (float32,
        but ``PERIOD`` as float64 of the table's decimal, so that 0.2 finds
        its rows, and ``Z1`` as the model used it), the six results, and
        ``status`` as a categorical of :class:`Status` names. One row per
        scenario, in C order of :attr:`shape`; the index of the Series the
        inputs came in, if any. The frame holds copies.
        :func:`write_report` writes such a frame.
        """
        n = self.size
        columns: dict[str, Any] = {}
        for name in REPORT_COLUMNS:
            if name == "Z1" or name in RESULT_COLUMNS:
                columns[name] = self._results[name].reshape(-1).copy()
            elif name == "PERIOD":
                columns[name] = period_decimals(
                    np.broadcast_to(self._inputs[name], self.shape).reshape(-1))
            else:
                columns[name] = np.array(np.broadcast_to(self._inputs[name], self.shape).reshape(-1))
        columns["status"] = status_categorical(self._results["status"].reshape(-1).copy())
        index = self.index if self.index is not None else pd.RangeIndex(n)
        return pd.DataFrame(columns, index=index, copy=False)

    def __getstate__(self) -> dict[str, Any]:
        return {"results": self._results, "inputs": self._inputs, "shape": self.shape,
                "index": self.index, "marked": self._marked}

    def __setstate__(self, state: dict[str, Any]) -> None:
        self.__init__(state["results"], state["inputs"], state["shape"],  # type: ignore[misc]
                      state["index"], state.get("marked"))


_SCALAR_TYPES = (float, np.float64, np.float32)
# Halfway between the largest float32 and 2**128: from here a cast gives an infinity.
_ROUNDS_TO_INFINITY = 3.4028235677973366e38
_FIELDS = RESULT_COLUMNS + ("Z1", "status", "cosh_step", "cosh_argument")


def _one_scenario(*values: Any) -> Optional[np.ndarray]:
    """The 12 values as a float32 record when each is a plain number that
    becomes float32 by one rounding (a float, or an int that float32 holds
    exactly); None otherwise, for the general path."""
    for v in values:
        t = type(v)
        if t is int:
            if not -16777216 <= v <= 16777216:
                return None
        elif t not in _SCALAR_TYPES:
            return None
        elif _ROUNDS_TO_INFINITY <= abs(v) < math.inf:
            return None  # the general path names it
    return np.array(values, dtype=np.float32)


def _evaluate_one(record: np.ndarray, errors: str) -> Evaluation:
    """evaluate for one scenario of plain numbers: the same outcome, without
    the arrays' machinery."""
    result = Evaluation(dict(zip(_FIELDS, _orvika.evaluate_one(record))), record, ())
    if errors == "raise" and result._results["status"] != 0:
        error = first_failure(result._results["status"], (), result.message)
        assert error is not None
        raise error
    return result


def status_categorical(codes: np.ndarray) -> pd.Categorical:
    """uint8 status codes as a categorical of the names, the codes not copied."""
    return pd.Categorical.from_codes(codes.view(np.int8), categories=list(STATUS_NAMES))


def _checked_errors(errors: str) -> None:
    if errors not in ("raise", "mask"):
        raise ValueError(f'errors must be "raise" or "mask", not {errors!r}')


# What mypy sees: by keyword, PERIOD (or the old period), M, V_S30 and the
# three distances are needed, the rest default; with a mapping or a frame,
# any keyword may stand beside it.
@overload
def evaluate(
    scenarios: None = None,
    /,
    *,
    PERIOD: npt.ArrayLike,
    M: npt.ArrayLike,
    F_RV: Optional[npt.ArrayLike] = None,
    F_NM: Optional[npt.ArrayLike] = None,
    Z_TOR: Optional[npt.ArrayLike] = None,
    DIP: Optional[npt.ArrayLike] = None,
    V_S30: npt.ArrayLike,
    F_VS: Optional[npt.ArrayLike] = None,
    Z1: Optional[npt.ArrayLike] = None,
    R_Rup: npt.ArrayLike,
    R_JB: npt.ArrayLike,
    R_x: npt.ArrayLike,
    errors: Literal["raise", "mask"] = "raise",
    threads: Optional[int] = None,
) -> Evaluation: ...


@overload
def evaluate(
    scenarios: None = None,
    /,
    *,
    period: npt.ArrayLike,
    M: npt.ArrayLike,
    F_RV: Optional[npt.ArrayLike] = None,
    F_NM: Optional[npt.ArrayLike] = None,
    Z_TOR: Optional[npt.ArrayLike] = None,
    DIP: Optional[npt.ArrayLike] = None,
    V_S30: npt.ArrayLike,
    F_VS: Optional[npt.ArrayLike] = None,
    Z1: Optional[npt.ArrayLike] = None,
    R_Rup: npt.ArrayLike,
    R_JB: npt.ArrayLike,
    R_x: npt.ArrayLike,
    errors: Literal["raise", "mask"] = "raise",
    threads: Optional[int] = None,
) -> Evaluation: ...


@overload
def evaluate(
    scenarios: Union[Mapping[str, Any], pd.DataFrame],
    /,
    *,
    PERIOD: Optional[npt.ArrayLike] = None,
    M: Optional[npt.ArrayLike] = None,
    F_RV: Optional[npt.ArrayLike] = None,
    F_NM: Optional[npt.ArrayLike] = None,
    Z_TOR: Optional[npt.ArrayLike] = None,
    DIP: Optional[npt.ArrayLike] = None,
    V_S30: Optional[npt.ArrayLike] = None,
    F_VS: Optional[npt.ArrayLike] = None,
    Z1: Optional[npt.ArrayLike] = None,
    R_Rup: Optional[npt.ArrayLike] = None,
    R_JB: Optional[npt.ArrayLike] = None,
    R_x: Optional[npt.ArrayLike] = None,
    errors: Literal["raise", "mask"] = "raise",
    threads: Optional[int] = None,
    period: Optional[npt.ArrayLike] = None,
) -> Evaluation: ...


def evaluate(
    scenarios: Optional[Union[Mapping[str, Any], pd.DataFrame]] = None,
    /,
    *,
    PERIOD: Optional[npt.ArrayLike] = None,
    M: Optional[npt.ArrayLike] = None,
    F_RV: Optional[npt.ArrayLike] = None,
    F_NM: Optional[npt.ArrayLike] = None,
    Z_TOR: Optional[npt.ArrayLike] = None,
    DIP: Optional[npt.ArrayLike] = None,
    V_S30: Optional[npt.ArrayLike] = None,
    F_VS: Optional[npt.ArrayLike] = None,
    Z1: Optional[npt.ArrayLike] = None,
    R_Rup: Optional[npt.ArrayLike] = None,
    R_JB: Optional[npt.ArrayLike] = None,
    R_x: Optional[npt.ArrayLike] = None,
    errors: Literal["raise", "mask"] = "raise",
    threads: Optional[int] = None,
    period: Optional[npt.ArrayLike] = None,
) -> Evaluation:
    """The model for every scenario the inputs broadcast to.

    The values come by keyword, named as the columns, or as one mapping or
    DataFrame of such columns (a keyword beside it wins)::

        orvika.evaluate(PERIOD=0.2, M=6.5, F_RV=1, F_NM=0, Z_TOR=3, DIP=45,
                        V_S30=760, F_VS=0, R_Rup=20, R_JB=18, R_x=18)
        orvika.evaluate(frame)                 # frame["PERIOD"], frame["M"], ...

    Each scenario goes through what the program does with a record: the
    period range (-2 to 10), the period's row in the table (exact float32
    equality with one of :data:`PERIODS`), ``F_VS0`` from ``F_VS``, the three
    checks in their order (``F_RV + F_NM`` above 1, ``R_JB`` above ``R_Rup``,
    ``R_Rup`` below ``Z_TOR``), the default ``Z1`` where it is -999 or less,
    then the model. The bits are the program's.

    Each value is a scalar, list, numpy array (masked too), pandas Series
    (nullable dtypes too) or anything numpy turns into real numbers; all
    broadcast together (numpy's rules) and become float32 by one
    round-to-nearest cast, as ``np.float32(x)`` does. The program reads
    decimal text with its own conversion, which agrees with this for every
    ordinary number but can differ in the last bit for rare decimals that lie
    almost exactly between two floats; :func:`orvika.read_scenarios` gives the
    program's own floats. A missing value (NaN, masked, ``pd.NA``) in any
    input but ``Z1`` gives the status ``missing_input``. Where Series with one
    index come in, that index is the evaluation's (and its frame's).

    ``PERIOD``, ``M``, ``V_S30``, ``R_Rup``, ``R_JB`` and ``R_x`` are needed;
    the others default as in :func:`orvika.spectrum`,
    :func:`orvika.evaluate_grid`, :func:`orvika.ground_motion_map` and
    :func:`orvika.evaluate_frame` (one rule for all): ``F_RV`` and ``F_NM``
    0 (strike-slip), ``Z_TOR`` 0 km, ``DIP`` 90 degrees, ``F_VS`` 0 and
    ``Z1`` -999 (the default depth).

    Parameters
    ----------
    PERIOD : s
        Spectral period; one of :data:`PERIODS` (-1 and -2 are two codes the
        table holds as periods of their own).
    M : magnitude
    F_RV, F_NM : flag
        Reverse and normal faulting, 0 or 1 (weights: any value is
        multiplied in; their sum may not exceed 1).
    Z_TOR : km
        Depth to the top of the rupture.
    DIP : degrees
    V_S30 : m/s
        Shear-wave velocity over the site's top 30 m.
    F_VS : flag
        The flag that goes with ``V_S30`` (0 or 1): it chooses between two
        terms of the within-event deviation (0: the constant 0.7 under its
        root; 1: the period's own weight; another value weights that one).
    Z1 : m, default -999
        Depth to the 1.0 km/s horizon; -999 or less, or a missing value,
        asks for the default from ``V_S30``.
    R_Rup : km
        Closest distance to the rupture.
    R_JB : km
        Closest horizontal distance to the rupture's surface projection.
    R_x : km
        Site coordinate across the strike, negative on the footwall.
    errors
        ``"raise"`` (default): a :class:`ScenarioError` (a ``ValueError``)
        for the first scenario (in C order) whose status is not ok, naming
        its index and the words of :meth:`Evaluation.message`; it has
        attributes ``index`` and ``status``. ``"mask"``: no exception; the six results are NaN where
        the status is not ok and the status says why.
    threads
        How many threads compute (the GIL is released): ``None`` chooses one
        for small inputs and up to every CPU for large ones; ``-1`` every
        CPU; never more than the CPUs this process may use. The results are
        the same bits for any number. Ctrl-C stops a long call.
    period
        Deprecated spelling of ``PERIOD``.

    Returns
    -------
    Evaluation
        The results, the ``Z1`` used and the status, of the broadcast shape.
    """
    if scenarios is None and period is None:
        one = _one_scenario(PERIOD, M, *(DEFAULTS[name] if value is None else value for name, value in
                                         (("F_RV", F_RV), ("F_NM", F_NM), ("Z_TOR", Z_TOR), ("DIP", DIP))),
                            V_S30, DEFAULTS["F_VS"] if F_VS is None else F_VS,
                            DEFAULTS["Z1"] if Z1 is None else Z1, R_Rup, R_JB, R_x)
        if one is not None and (threads is None or type(threads) is int and threads in (1, -1)) \
                and errors in ("raise", "mask"):
            return _evaluate_one(one, errors)
    _checked_errors(errors)
    given = {"PERIOD": PERIOD, "M": M, "F_RV": F_RV, "F_NM": F_NM, "Z_TOR": Z_TOR, "DIP": DIP,
             "V_S30": V_S30, "F_VS": F_VS, "Z1": Z1, "R_Rup": R_Rup, "R_JB": R_JB, "R_x": R_x}
    values = gather_columns(scenarios, given, period, "evaluate")
    index = common_index(values)
    converted = [as_float32(name, values[name]) for name in RECORD_COLUMNS]
    marked = {name: m for name in RECORD_COLUMNS if (m := missing_marks(values[name])) is not None}
    shape = broadcast_shape("evaluate", {name: a.shape for name, (a, _) in zip(RECORD_COLUMNS, converted)})
    n = math.prod(shape)
    # A view wherever numpy can give one; the C++ gathers from the strides,
    # and takes a single value for every scenario.
    # The caller's own arrays may change later: the evaluation keeps copies,
    # the whole ones made by the threads as they read them.
    copies: list[Optional[np.ndarray]] = [
        _orvika.fresh_array(n, np.float32) if not fresh and a.shape == shape and n > 1 else None
        for a, fresh in converted]
    results = compute([flat_column(a, shape) for a, _ in converted], n, thread_count(threads, n),
                      copies=copies)
    for name in results:
        results[name] = results[name].reshape(shape)
    inputs = {name: copy.reshape(shape) if copy is not None else a if fresh else a.copy()
              for name, (a, fresh), copy in zip(RECORD_COLUMNS, converted, copies)}
    if index is not None and (len(shape) != 1 or len(index) != shape[0]):
        index = None
    result = Evaluation(results, inputs, shape, index, marked)
    if errors == "raise":
        error = first_failure(results["status"], shape, result.message, result.index)
        if error is not None:
            raise error
    return result
