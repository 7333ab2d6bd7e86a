# The compiled part of `import zeli`: the core's sources and the binding, built into one
# extension module (zeli._core). The metadata is in pyproject.toml.
import glob
import os
import re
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
    from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
except ImportError:
    stop_without("pybind11")
try:
    import numpy  # noqa: F401  (the package needs it at run time; say so now rather than at import)
except ImportError:
    stop_without("numpy")
from setuptools import setup

# At most two compilers at once (ZELI_BUILD_JOBS to change it).
ParallelCompile("ZELI_BUILD_JOBS", default=2).install()

here = os.path.dirname(os.path.abspath(__file__))
generated = os.path.join("build", "python", "generated")


def cmake_file(name):
    with open(os.path.join(here, name), encoding="utf-8") as file:
        return file.read()


# The version is set once, in CMakeLists.txt's project() line; the C++ sources read it from
# zeli/version.h, made here from the template CMake fills in too.
version = re.search(r"^project\(zeli VERSION ([0-9.]+)", cmake_file("CMakeLists.txt"), re.MULTILINE).group(1)
os.makedirs(os.path.join(here, generated, "zeli"), exist_ok=True)
version_header = cmake_file("cmake/version.h.in").replace("@PROJECT_VERSION@", version)
version_path = os.path.join(here, generated, "zeli", "version.h")
if not os.path.exists(version_path) or open(version_path, encoding="utf-8").read() != version_header:
    with open(version_path, "w", encoding="utf-8") as file:
        file.write(version_header)
# The flags every zeli source is built with, as the program's build reads them.
exact_flags = [line for line in cmake_file("cmake/exact_flags.txt").splitlines() if line.startswith("-")]


def relative(pattern):
    return sorted(os.path.relpath(path, here) for path in glob.glob(os.path.join(here, pattern), recursive=True))


# Every source of the core's layers, found rather than listed, so that CMakeLists.txt stays the
# one list; the program's fronts (command line and dialogue), for `python -m zeli` and the `zeli`
# command; and the binding.
fronts = ["src/cli/*", "src/console/*", "src/dialogue/*"]
sources = relative("src/zeli/*/*.cpp") + [s for f in fronts for s in relative(f + ".cpp")] + relative("src/python/*.cpp")
headers = relative("include/zeli/**/*.h") + relative("src/zeli/*/*.h") + [h for f in fronts for h in relative(f + ".h")] + relative("src/python/*.h")

core = Pybind11Extension(
    "zeli._core",
    sources=sources,
    depends=headers,
    include_dirs=["include", "src", generated],
    cxx_std=20,
    # As the program is built: the exactness flags; -O3 as CMake's release build; no debug information.
    extra_compile_args=["-O3", "-g0", *exact_flags, "-fopenmp"],
    extra_link_args=["-fopenmp"],
    libraries=["hwy"],
)

# Objects and the wheel's tree under build/python, beside the program's build folders.
setup(version=version, ext_modules=[core], cmdclass={"build_ext": build_ext},
      options={"build": {"build_base": "build/python/setuptools"}})
