"""Builds the package velquorin: the extension velquorin._core is the CMake
target _core of the repository around this folder (option
VELQUORIN_BUILD_PYTHON), built from the same sources and targets as the C++
library, so there is no second list of sources here.

    python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation ./python

Needs cmake, a C++17 compiler, python3-dev, pybind11-dev, python3-pybind11,
python3-numpy, python3-setuptools and python3-wheel; nothing is downloaded.
Where FLINT/Arb are installed (libflint-arb-dev, libflint-dev, libmpfr-dev,
libgmp-dev) the top-level default VELQUORIN_WITH_PRECISE=ON builds the
precise component and the module gets digits= and exact coefficients
(velquorin.HAVE_PRECISE); without them CMake says what is left out.
"""

import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext


def check_build_tools():
    """Stops with a message naming what to install when this Python lacks
    what the build needs (pip's own message would be "invalid command
    'bdist_wheel'"): typically a venv made without --system-site-packages,
    or a python3 that is not Debian's."""
    missing = []
    for module, package in (("wheel", "python3-wheel"), ("pybind11", "python3-pybind11"),
                            ("numpy", "python3-numpy")):
        try:
            __import__(module)
        except ImportError:
            missing.append((module, package))
    if missing:
        sys.exit(
            "velquorin: cannot build with %s: it has no %s.\n"
            "On Debian: apt-get install -y python3-venv python3-pip python3-setuptools %s "
            "pybind11-dev python3-dev cmake g++\n"
            "then make the environment with Debian's Python so that it sees them, and "
            "build without isolation (nothing is downloaded):\n"
            "  /usr/bin/python3 -m venv --system-site-packages venv\n"
            "  venv/bin/pip install --no-build-isolation ./python"
            % (sys.executable, ", ".join(m for m, _ in missing),
               " ".join(p for _, p in missing)))


check_build_tools()

HERE = Path(__file__).resolve().parent
REPO = HERE.parent


def project_version():
    """The version in the project() call of the top CMakeLists.txt."""
    text = (REPO / "CMakeLists.txt").read_text(encoding="utf-8")
    m = re.search(r"project\(\s*velquorin\s+VERSION\s+([0-9.]+)", text)
    if not m:
        raise RuntimeError("no project(velquorin VERSION ...) in %s" % (REPO / "CMakeLists.txt"))
    return m.group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures the repository with the Python module on, its tests and
    installation off, and builds the one target _core into the directory
    setuptools packs."""

    def build_extension(self, ext):
        import pybind11

        outdir = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        builddir = Path(self.build_temp).resolve() / "cmake"
        builddir.mkdir(parents=True, exist_ok=True)
        config = "Debug" if self.debug else "Release"
        # Arguments as a list, no shell: paths with spaces or quotes stay
        # one argument each.
        configure = [
            "cmake", "-S", str(REPO), "-B", str(builddir),
            "-DCMAKE_BUILD_TYPE=" + config,
            "-DVELQUORIN_BUILD_PYTHON=ON",
            "-DVELQUORIN_BUILD_TESTS=OFF",
            "-DVELQUORIN_INSTALL=OFF",
            "-DVELQUORIN_PYTHON_OUTPUT_DIR=" + str(outdir),
            "-DPython_EXECUTABLE=" + sys.executable,
            "-Dpybind11_DIR=" + pybind11.get_cmake_dir(),
        ]
        build = ["cmake", "--build", str(builddir), "--config", config,
                 "--target", "_core"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL")
        if not jobs and getattr(self, "parallel", None):
            build += ["--parallel", str(self.parallel)]
        subprocess.run(configure, check=True)
        subprocess.run(build, check=True)


setup(
    name="velquorin",
    version=project_version(),
    description="Zeros of complex polynomials with proven error radii; "
                "a drop-in for numpy.roots",
    packages=["velquorin"],
    package_data={"velquorin": ["__init__.pyi", "py.typed"]},
    ext_modules=[CMakeExtension("velquorin._core")],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.8",
    install_requires=["numpy"],
    zip_safe=False,
)
