"""setup.py: the extension orvika._orvika is built by the project's CMake
(the library targets it links are the program's own), then copied into the
package; setuptools does the rest. The version is the CMake project's."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent
# Out of the way of the CMake build trees under build/.
BUILD_BASE = ROOT / "build-pip"


def cmake_version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(orvika\s+VERSION\s+([0-9.]+)", text)
    if found is None:
        raise RuntimeError("no project version in CMakeLists.txt")
    return found.group(1)


# The project's programs, installed as the package's console scripts.
PROGRAMS = ("orvika", "orvika-report", "orvika-sites")


class CMakeExtension(Extension):
    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures a Release tree for this interpreter and builds _orvika and
    the three programs."""

    def build_extension(self, ext: Extension) -> None:
        tree = Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                     "-DBUILD_TESTING=OFF", f"-DORVIKA_PYTHON={sys.executable}"]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 6)))
        subprocess.run(["cmake", "--build", str(tree), "--target", "_orvika", *PROGRAMS, "-j", jobs], check=True)
        built = tree / "python" / "orvika"
        modules = sorted(built.glob("_orvika*.so"))
        if not modules:
            raise RuntimeError(f"CMake built no _orvika module in {built} "
                               "(its configure messages say why the package was skipped)")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(modules[0], target)
        shutil.copyfile(built / "_version.py", target.parent / "_version.py")
        # The programs the console scripts become (orvika._commands).
        programs = target.parent / "bin"
        programs.mkdir(exist_ok=True)
        for name in PROGRAMS:
            shutil.copyfile(tree / name, programs / name)
            (programs / name).chmod(0o755)


BUILD_BASE.mkdir(exist_ok=True)
setup(
    version=cmake_version(),
    packages=["orvika"],
    package_dir={"orvika": "python/orvika"},
    package_data={"orvika": ["py.typed", "*.pyi"]},
    exclude_package_data={"orvika": ["*.in"]},
    ext_modules=[CMakeExtension("orvika._orvika")],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(BUILD_BASE)},
             "egg_info": {"egg_base": str(BUILD_BASE)}},
    zip_safe=False,
)
