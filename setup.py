# The compiled part of `import zeli`: the core's sources and the binding, built into one
# extension module (zeli._core). The metadata is in pyproject.toml.
import glob
import os

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

# At most two compilers at once (ZELI_BUILD_JOBS to change it).
ParallelCompile("ZELI_BUILD_JOBS", default=2).install()

here = os.path.dirname(os.path.abspath(__file__))


def relative(pattern):
    return sorted(os.path.relpath(path, here) for path in glob.glob(os.path.join(here, pattern)))


# Every source of the core's layers, found rather than listed, so that CMakeLists.txt stays the
# one list; and the binding.
sources = relative("src/zeli/*/*.cpp") + relative("src/python/*.cpp")
headers = relative("src/zeli/*/*.h") + relative("src/python/*.h")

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
