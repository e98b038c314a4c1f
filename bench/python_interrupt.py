"""How soon Ctrl-C ends a long call of the Python module: each of the tests'
long calls interrupted five times, the median time from SIGINT to the
KeyboardInterrupt, against the bound of half a second (exit 1 where the
median misses it).

    PYTHONPATH=build/python python3 bench/python_interrupt.py
"""

from __future__ import annotations

import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python" / "tests"))

from test_threads_and_interrupts import LONG_CALLS, interrupted_call  # noqa: E402

BOUND = 0.5
missed = []
for name in LONG_CALLS:
    seconds = []
    for _ in range(5):
        out, err, sent = interrupted_call(name)
        words = out.split()
        if words[:1] != ["interrupted"]:
            sys.exit(f"{name}: not interrupted: {out!r} {err!r}")
        seconds.append(float(words[1]) - sent)
    median = statistics.median(seconds)
    fits = median < BOUND
    print(f"Ctrl-C in {name}: median {median * 1000:.1f} ms "
          f"({', '.join(f'{s * 1000:.0f}' for s in seconds)}), bound {BOUND * 1000:.0f} ms {'ok' if fits else 'MISSED'}")
    if not fits:
        missed.append(name)
if missed:
    sys.exit(f"python_interrupt.py: missed {', '.join(missed)}")
