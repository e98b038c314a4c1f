"""Threads as asked, within what the machine allows; Ctrl-C stops a long call
soon after it is pressed."""

from __future__ import annotations

import os
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import orvika
from conftest import SOURCE_DIR, batch_reference, bits, random_records


def evaluate_records(records: np.ndarray, **options) -> orvika.Evaluation:
    return orvika.evaluate(dict(zip(orvika.RECORD_COLUMNS, records.T)), errors="mask", **options)


@pytest.mark.parametrize("threads", [2**40, 2000, np.int64(3)])
def test_more_threads_than_cpus_give_the_bits_of_one(threads):
    records = random_records(20_000, seed=8)
    got = evaluate_records(records, threads=threads)
    np.testing.assert_array_equal(bits(got.PSA), bits(batch_reference(records)[:, 1]))


@pytest.mark.parametrize("threads,error", [(0, ValueError), (-2, ValueError), (1.5, TypeError),
                                           (True, TypeError), ("4", TypeError)])
def test_bad_thread_counts_are_short_errors(threads, error):
    with pytest.raises(error) as caught:
        evaluate_records(random_records(10, seed=1), threads=threads)
    assert len(str(caught.value)) < 100


def test_threads_that_cannot_start_leave_their_work_to_the_others(tmp_path):
    # No room in the address space for another thread's stack: the call still
    # gives every scenario, with the bits of one thread.
    code = f"""
import resource, sys
import numpy as np
sys.path.insert(0, {str(SOURCE_DIR / 'python' / 'tests')!r})
import orvika
from conftest import random_records
records = random_records(40_000, seed=3)
columns = dict(zip(orvika.RECORD_COLUMNS, records.T))
want = orvika.evaluate(columns, errors="mask", threads=1)
size = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (size + (6 << 20), resource.RLIM_INFINITY))
got = orvika.evaluate(columns, errors="mask", threads=8)
print(np.array_equal(got.PSA.view(np.uint32), want.PSA.view(np.uint32)),
      np.array_equal(got.status, want.status))
"""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["True", "True"]


LINE = "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5"

# Each runs for seconds without Ctrl-C; the input is a view of one value, and
# only the outcomes computed before Ctrl-C touch memory. stdin never ends.
# Beside each call, the name of the module's C++ function it comes to.
EVALUATE = ("orvika.evaluate(PERIOD=0.2, M=np.broadcast_to(np.float32(6.5), ({n},)), F_RV=1, F_NM=0, "
            "Z_TOR=3, DIP=45, V_S30=760, F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5, threads={threads})")
LONG_CALLS = {
    "evaluate": (EVALUATE.format(n=12_000_000, threads=1), "evaluate"),
    "evaluate on 4 threads": (EVALUATE.format(n=30_000_000, threads=4), "evaluate"),
    "run": ("orvika.run('/dev/stdin', '/dev/null')", "run_file_pair"),
    "read_scenarios": ("orvika.read_scenarios('/dev/stdin')", "read_scenarios"),
    "hazard_curves on 2 threads": (
        "orvika.hazard_curves(orvika.FaultSource(orvika.Rupture(east=0, north=0, strike=20, DIP=55, Z_TOR=1, "
        "length=50, width=16), F_RV=1, spacing=2, magnitudes=orvika.TruncatedExponential(5.5, 7.5, 1.0, "
        "rate=0.05)), east=np.linspace(-40, 60, 20_000), north=5.0, PERIOD=[0.01, 0.1, 0.2, 1.0, 3.0], "
        "levels=np.geomspace(1e-4, 3, 40), V_S30=400, threads=2)", "hazard_curves"),
}


def interrupted_call(name: str) -> tuple[str, str, float]:
    """Runs LONG_CALLS[name] in a child fed by `yes`, sends SIGINT as soon as
    the child says the module's C++ function is being called, and gives the
    child's output, its error output and the time.monotonic() it was sent."""
    call, function = LONG_CALLS[name]
    # A profile hook says "start" as the C++ function is called: the signal
    # comes inside the call, not before it.
    code = ("import sys, time, numpy as np, orvika\n"
            "def started(frame, event, arg):\n"
            f"    if event == 'c_call' and getattr(arg, '__name__', '') == {function!r} "
            "and 'orvika' in str(getattr(arg, '__module__', '')):\n"
            "        sys.setprofile(None)\n"
            "        print('start', flush=True)\n"
            "sys.setprofile(started)\n"
            f"try:\n    {call}\n    print('finished')\n"
            "except KeyboardInterrupt:\n    print('interrupted', time.monotonic(), flush=True)\n")
    feeder = subprocess.Popen(["yes", LINE], stdout=subprocess.PIPE)
    child = subprocess.Popen([sys.executable, "-c", code], stdin=feeder.stdout,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    assert feeder.stdout is not None and child.stdout is not None
    feeder.stdout.close()
    try:
        assert child.stdout.readline().strip() == "start"
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=60)
    finally:
        child.kill()
        feeder.kill()
        feeder.wait()
    return out, err, sent


# How soon (within half a second) is bench/python_bounds.py's.
@pytest.mark.parametrize("name", LONG_CALLS)
def test_ctrl_c_raises_keyboard_interrupt_inside_a_long_call(name):
    out, err, _ = interrupted_call(name)
    words = out.split()
    assert words[:1] == ["interrupted"], (out, err)
    assert "finished" not in words


def test_calls_from_many_python_threads_at_once_give_the_bits_of_one():
    # The threads kept between calls serve one call at a time; the others
    # start threads of their own.
    from concurrent.futures import ThreadPoolExecutor
    records = [random_records(30_000, seed=20 + k) for k in range(6)]
    with ThreadPoolExecutor(6) as callers:
        got = list(callers.map(lambda r: evaluate_records(r, threads=4), records * 3))
    for r, g in zip(records * 3, got):
        np.testing.assert_array_equal(bits(g.PSA), bits(batch_reference(r)[:, 1]))


def test_a_forked_child_evaluates_on_threads_of_its_own():
    # The parent's kept threads are not in the child: the child's call starts
    # threads of its own (its tasks in /proc), and gives the same bits.
    code = f"""
import os, sys
import numpy as np
sys.path.insert(0, {str(SOURCE_DIR / 'python' / 'tests')!r})
import orvika
from conftest import random_records
records = random_records(40_000, seed=5)
columns = dict(zip(orvika.RECORD_COLUMNS, records.T))
want = orvika.evaluate(columns, errors="mask", threads=4).PSA.view(np.uint32)
pid = os.fork()
if pid == 0:
    got = orvika.evaluate(columns, errors="mask", threads=4).PSA.view(np.uint32)
    tasks = len(os.listdir("/proc/self/task"))
    os._exit(0 if np.array_equal(got, want) and tasks > 1 else 1)
_, status = os.waitpid(pid, 0)
print(os.waitstatus_to_exitcode(status))
"""
    done = subprocess.run([sys.executable, "-W", "ignore::DeprecationWarning", "-c", code],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["0"]


def test_a_call_on_threads_under_a_memory_limit_raises_memory_error_or_gives_the_bits():
    # A thread's thread-local state is taken when the module's threads start,
    # not by the thread in the middle of a call whose arrays have taken the
    # memory, where glibc would end the process. Each child's limit leaves a
    # call of 2e7 scenarios at the edge of its memory.
    code = """
import resource
import numpy as np
import orvika
size = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (size + (946 << 20), resource.RLIM_INFINITY))
n = 20_000_000
try:
    got = orvika.evaluate(PERIOD=0.2, M=np.full(n, 6.5, np.float32), F_RV=1, F_NM=0, Z_TOR=3, DIP=45,
                          V_S30=760, F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5)
    one = orvika.evaluate(PERIOD=0.2, M=np.full(1, 6.5, np.float32), F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760, F_VS=0,
                          R_Rup=20, R_JB=18.5, R_x=18.5, threads=1)
    print("same" if (got.PSA.view(np.uint32) == one.PSA.view(np.uint32)[0]).all() else "differ")
except MemoryError:
    print("MemoryError")
"""
    children = [subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True) for _ in range(4)]
    for child in children:
        out, err = child.communicate(timeout=120)
        assert child.returncode == 0, err
        assert out.split() in (["same"], ["MemoryError"]), (out, err)


def test_a_process_on_one_thread_starts_no_pool_thread():
    # The pool is made at the first call that asks for threads: import and
    # calls on one thread leave the process with the threads it had.
    code = """
import os
import numpy as np
def tasks():
    return len(os.listdir("/proc/self/task"))
before = tasks()
import orvika
after_import = tasks()
orvika.evaluate(PERIOD=0.2, M=np.full(50_000, 6.5, np.float32), F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760,
                F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5, threads=1)
after_one = tasks()
orvika.evaluate(PERIOD=0.2, M=np.full(50_000, 6.5, np.float32), F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760,
                F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5, threads=4)
print(before, after_import, after_one, tasks())
"""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    before, after_import, after_one, after_four = map(int, done.stdout.split())
    assert after_import == before
    assert after_one == before
    if len(os.sched_getaffinity(0)) > 1:
        assert after_four > before


ONE_THREAD_AT_1100_MB = """
import resource
import numpy as np
import orvika
resource.setrlimit(resource.RLIMIT_AS, (1100 << 20, resource.RLIM_INFINITY))
n = 20_000_000
got = orvika.evaluate(PERIOD=0.2, M=np.full(n, 6.5, np.float32), F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760,
                      F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5, threads=1)
one = orvika.evaluate(PERIOD=0.2, M=np.full(1, 6.5, np.float32), F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760,
                      F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5, threads=1)
print((got.PSA.view(np.uint32) == one.PSA.view(np.uint32)[0]).all())
"""


def test_one_thread_evaluates_2e7_scenarios_in_1100_mb_of_address_space():
    # The scenarios' arrays take about 900 MB; the threads of a pool would
    # take 72 MB each (a stack and a malloc arena) beside them.
    done = subprocess.run([sys.executable, "-c", ONE_THREAD_AT_1100_MB], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["True"]


UNDER_A_LIMIT = """
import os, resource, sys
import numpy as np
import orvika
n = 5_000_000
M = np.full(n, 6.5, np.float32)
size = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (size + (int(sys.argv[1]) << 20), resource.RLIM_INFINITY))
try:
    got = orvika.evaluate(PERIOD=0.2, M=M, F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760, F_VS=0, R_Rup=20,
                          R_JB=18.5, R_x=18.5)
    one = orvika.evaluate(PERIOD=0.2, M=M[:1], F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760, F_VS=0, R_Rup=20,
                          R_JB=18.5, R_x=18.5, threads=1)
    print("same" if (got.PSA.view(np.uint32) == one.PSA.view(np.uint32)[0]).all() else "differ",
          len(os.listdir("/proc/self/task")))
except MemoryError:
    print("MemoryError", len(os.listdir("/proc/self/task")))
"""


# The call's arrays take about 200 MB beside the input: limits from below
# that to room for a few of the pool's threads, each more than once.
@pytest.mark.parametrize("run", [1, 2])
@pytest.mark.parametrize("megabytes", [150, 210, 260, 330, 480, 700])
def test_default_threads_under_a_tight_limit_run_on_fewer_threads_or_raise_memory_error(megabytes, run):
    done = subprocess.run([sys.executable, "-c", UNDER_A_LIMIT, str(megabytes)], capture_output=True,
                          text=True, timeout=120)
    assert "ABORT" not in done.stderr
    assert done.returncode == 0, done.stderr
    words = done.stdout.split()
    assert words[:1] in (["same"], ["MemoryError"]), (done.stdout, done.stderr)
    assert int(words[1]) <= len(os.sched_getaffinity(0))
