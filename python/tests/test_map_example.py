"""examples/plot_ground_motion_map.py keeps working as the package changes."""

import subprocess
import sys

import pytest

from conftest import SOURCE_DIR


def test_the_map_example_writes_its_picture(tmp_path):
    pytest.importorskip("matplotlib")
    done = subprocess.run([sys.executable, str(SOURCE_DIR / "examples" / "plot_ground_motion_map.py"),
                           str(tmp_path)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "ground-motion-map.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
