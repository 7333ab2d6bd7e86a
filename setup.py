# The Python package zeli. Its compiled part, zeli._core, is the CMake target zeli_python, built
# from the same targets (and so with the same flags) as the program, in build/python/cmake: that
# folder is kept between installs, so only what changed is compiled again. The version is
# project()'s, as CMake gives it. The rest of the metadata is in pyproject.toml.
import os
import subprocess
import sys


def stop_without(module):
    """The one message a build without pybind11 or numpy gives: which interpreter has them."""
    sys.exit(
        f"zeli: this Python ({sys.executable}) has no {module}, which building zeli needs.\n"
        "Build with Debian's interpreter, which has pybind11, numpy and pandas as Debian packages\n"
        "(scripts/setup-packages installs them), in an environment that sees them:\n"
        "  /usr/bin/python3 -m venv --system-site-packages .venv\n"
        "  .venv/bin/pip install --no-build-isolation .")


try:
    import pybind11
except ImportError:
    stop_without("pybind11")
try:
    import numpy  # noqa: F401  (the package needs it at run time; say so now rather than at import)
except ImportError:
    stop_without("numpy")
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = os.path.dirname(os.path.abspath(__file__))
build_folder = os.path.join(here, "build", "python", "cmake")


def configure():
    """Configures the build folder for this interpreter (CMake keeps what it found before) and
    returns the folder where CMake writes what the package needs of it."""
    subprocess.run(["cmake", "-S", here, "-B", build_folder, "-DCMAKE_BUILD_TYPE=Release",
                    f"-DPython_EXECUTABLE={sys.executable}", f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
                    "-DZELI_BUILD_PYTHON=ON", "-DZELI_BUILD_TESTS=OFF", "-DZELI_BUILD_BENCHMARKS=OFF",
                    "-DZELI_INSTALL=OFF"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_folder, "src", "python")


def written(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as file:
        return file.read().strip()


class CMakeBuild(build_ext):
    """Builds zeli._core with CMake, at most two compilers at once (ZELI_BUILD_JOBS to change it),
    and puts it into the package."""

    def build_extension(self, ext):
        jobs = os.environ.get("ZELI_BUILD_JOBS", "2")
        subprocess.run(["cmake", "--build", build_folder, "--target", "zeli_python", "-j", jobs], check=True)
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        self.copy_file(written(cmake_output, "module_path.txt"), target)


cmake_output = configure()
# Objects and the wheel's tree under build/python, beside the program's build folders.
setup(version=written(cmake_output, "version.txt"), ext_modules=[Extension("zeli._core", sources=[])],
      cmdclass={"build_ext": CMakeBuild}, options={"build": {"build_base": "build/python/setuptools"}})
