# The compiled part of `import zeli`: the core's sources and the binding, built into one
# extension module (zeli._core). The metadata is in pyproject.toml.
import glob
import os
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


def relative(pattern):
    return sorted(os.path.relpath(path, here) for path in glob.glob(os.path.join(here, pattern)))


# Every source of the core's layers, found rather than listed, so that CMakeLists.txt stays the
# one list; the program's fronts (command line and dialogue), for `python -m zeli` and the `zeli`
# command; and the binding.
fronts = ["src/cli/*", "src/console/*", "src/dialogue/*"]
sources = relative("src/zeli/*/*.cpp") + [s for f in fronts for s in relative(f + ".cpp")] + relative("src/python/*.cpp")
headers = relative("src/zeli/*/*.h") + [h for f in fronts for h in relative(f + ".h")] + relative("src/python/*.h")

core = Pybind11Extension(
    "zeli._core",
    sources=sources,
    depends=headers,
    include_dirs=["src"],
    cxx_std=20,
    # As the program is built: results are defined to the last bit, so no fused multiply-add
    # behind our back and no fast-math; -O3 as CMake's release build; no debug information.
    extra_compile_args=["-O3", "-g0", "-ffp-contract=off", "-fno-fast-math", "-fopenmp"],
    extra_link_args=["-fopenmp"],
    libraries=["hwy"],
)

# Objects and the wheel's tree under build/python, beside the program's build folders.
setup(ext_modules=[core], cmdclass={"build_ext": build_ext},
      options={"build": {"build_base": "build/python/setuptools"}})
