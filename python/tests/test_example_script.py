"""examples/plot_response_curves.py keeps working as the package changes."""

import subprocess
import sys

import pytest

from conftest import SOURCE_DIR


def test_the_example_writes_both_plots(tmp_path):
    pytest.importorskip("matplotlib")
    done = subprocess.run([sys.executable, str(SOURCE_DIR / "examples" / "plot_response_curves.py"),
                           str(tmp_path)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    for name in ("response-by-period.png", "attenuation.png"):
        assert (tmp_path / name).read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
