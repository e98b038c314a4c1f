"""evaluate gives the C++ batch API's bits, on one thread or many."""

import os
import sys

import numpy as np
import pytest

import orvika
from conftest import batch_reference, bits, random_records


@pytest.fixture(scope="module")
def records() -> np.ndarray:
    return random_records(60_000, seed=2008)


def evaluate_records(records: np.ndarray, **options) -> orvika.Evaluation:
    return orvika.evaluate(dict(zip(orvika.RECORD_COLUMNS, records.T)), errors="mask", **options)


def test_every_result_bit_matches_the_batch_api(records):
    want = batch_reference(records)
    got = evaluate_records(records, threads=1)
    for k, name in enumerate(orvika.RESULT_COLUMNS + ("Z1",)):
        np.testing.assert_array_equal(bits(getattr(got, name)), bits(want[:, k]), err_msg=name)
    np.testing.assert_array_equal(got.status, want[:, 7].astype(np.uint8))
    # The sample reaches every status, so each path was compared.
    assert set(np.unique(got.status)) == {s.code for s in orvika.Status}


@pytest.mark.parametrize("threads", [2, 7, -1, None])
def test_threads_give_the_bits_of_one(records, threads):
    one = evaluate_records(records, threads=1)
    many = evaluate_records(records, threads=threads)
    for name in orvika.RESULT_COLUMNS + ("Z1", "status", "cosh_step", "cosh_argument"):
        a, b = getattr(one, name), getattr(many, name)
        if a.dtype == np.float32:
            a, b = bits(a), bits(b)
        np.testing.assert_array_equal(a, b, err_msg=name)


def test_strided_and_reversed_inputs_read_the_right_values(records):
    # Non-contiguous columns (a transposed view, a reversed one) are gathered
    # through their strides, not copied: the scenarios must still line up.
    reversed_records = records[::-1]
    got = evaluate_records(reversed_records, threads=3)
    want = batch_reference(reversed_records)
    np.testing.assert_array_equal(bits(got.PSA), bits(want[:, 1]))


def other_thread_runs_inside(call) -> tuple[bool, bool]:
    """Whether another Python thread runs while `call` is inside the module's
    C++ `evaluate`, and whether the call got there: the call runs in a thread
    of its own that says (by a profile hook) when it enters and leaves the
    C++; the main thread wakes as it enters, and notes whether the call has
    left it by the time the main thread runs. The switch interval is made
    longer than the test, so that the interpreter never takes the GIL from a
    thread that holds it: the main thread runs inside the call only if the
    C++ lets the GIL go."""
    import threading

    entered = threading.Event()
    left = threading.Event()

    def hook(frame, event, arg) -> None:
        if getattr(arg, "__name__", "") == "evaluate" and "orvika" in str(getattr(arg, "__module__", "")):
            if event == "c_call":
                entered.set()
            elif event in ("c_return", "c_exception"):
                left.set()

    def target() -> None:
        sys.setprofile(hook)
        try:
            call()
        finally:
            sys.setprofile(None)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        worker = threading.Thread(target=target)
        worker.start()
        reached = entered.wait(timeout=600)
        ran_inside = reached and not left.is_set()
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    return reached, ran_inside


def test_other_python_threads_run_while_it_computes():
    # A long evaluate on one thread: the main thread must run while it is
    # inside. How much of the interpreter the other thread gets meanwhile is
    # bench/python_bounds.py's.
    n = 3_000_000
    reached, ran_inside = other_thread_runs_inside(lambda: orvika.evaluate(
        PERIOD=0.2, M=np.broadcast_to(np.float32(6.5), (n,)), F_RV=1, F_NM=0, Z_TOR=3, DIP=45,
        V_S30=760, F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5, threads=1))
    assert reached
    assert ran_inside


@pytest.fixture(scope="module")
def many_records() -> np.ndarray:
    # Columns of 2.4 MB and more: the results and the kept copies each get
    # memory mapped for them, not numpy's.
    return random_records(600_000, seed=1979)


def test_large_arrays_give_the_bits_and_keep_the_inputs(many_records):
    columns = {name: np.ascontiguousarray(many_records[:, k])
               for k, name in enumerate(orvika.RECORD_COLUMNS)}
    # A first evaluation, on other scenarios, whose memory the second may get.
    orvika.evaluate(dict(zip(orvika.RECORD_COLUMNS, many_records[::-1].T)), errors="mask")
    got = orvika.evaluate(columns, errors="mask", threads=3)
    want = batch_reference(many_records)
    for k, name in enumerate(orvika.RESULT_COLUMNS + ("Z1",)):
        np.testing.assert_array_equal(bits(getattr(got, name)), bits(want[:, k]), err_msg=name)
    np.testing.assert_array_equal(got.status, want[:, 7].astype(np.uint8))
    # The caller's arrays change; the evaluation's inputs do not.
    for a in columns.values():
        a[:] = -1.0
    frame = got.to_frame()
    for k, name in enumerate(orvika.RECORD_COLUMNS):
        if name not in ("PERIOD", "Z1"):
            np.testing.assert_array_equal(bits(frame[name].to_numpy()), bits(many_records[:, k]), err_msg=name)
    # Ordinary arrays: writable, and a pickle gives the same values.
    got.PSA[:3] = 0.0
    import pickle
    back = pickle.loads(pickle.dumps(got))
    np.testing.assert_array_equal(bits(back.PSA), bits(got.PSA))
    np.testing.assert_array_equal(back.status, got.status)


def _resident_bytes() -> int:
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs Linux's /proc")
def test_large_results_give_their_memory_back(many_records):
    columns = dict(zip(orvika.RECORD_COLUMNS, many_records.T))
    orvika.evaluate(columns, errors="mask")
    before = _resident_bytes()
    for _ in range(20):
        result = orvika.evaluate(columns, errors="mask")
        del result
    # Each evaluation holds about 46 MB; twenty kept would be 900 MB.
    assert _resident_bytes() - before < 200_000_000
