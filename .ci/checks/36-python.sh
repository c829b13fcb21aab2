#!/usr/bin/env bash
# The Python module: built by the CMake build with VELQUORIN_BUILD_PYTHON=ON
# (its pytest run through ctest, and the zero finder built as position
# independent code giving the default build's bits), then installed as users
# install it, into a fresh virtual environment over Debian's packages with
# pip offline, and tested there with pytest.  pytest's exit status 5 (no
# test collected) fails like any other.
set -euo pipefail
. .ci/lib.sh
need_packages cmake g++ libgtest-dev python3-dev python3-venv python3-pip \
  python3-setuptools python3-wheel python3-numpy python3-pybind11 pybind11-dev \
  python3-pytest python3-mpmath python3-dask python3-distributed \
  libflint-arb-dev libflint-dev libmpfr-dev libgmp-dev \
  python3-matplotlib python3-scipy libcli11-dev nlohmann-json3-dev

PY=/usr/bin/python3
repo=$(pwd)

cmake -S . -B build-python -DVELQUORIN_WERROR=ON -DVELQUORIN_BUILD_PYTHON=ON \
  -DPython_EXECUTABLE=$PY >/dev/null
# vqroots too: the tests compare Result._repr_svg_ with its --plot.
cmake --build build-python --parallel "$VELQUORIN_JOBS" --target _core zeros_digest vqroots >/dev/null
ctest --test-dir build-python -R '^python_' --output-on-failure
want=$(./build/tests/zeros_digest)
got=$(./build-python/tests/zeros_digest)
if [ "$got" != "$want" ]; then
  echo "the position-independent build differs from the default build:" >&2
  echo "  $want" >&2
  echo "  $got" >&2
  exit 1
fi

venv=$repo/build-python-venv
rm -rf "$venv" python/build python/velquorin.egg-info
$PY -m venv --system-site-packages "$venv"
# setup.py's CMake build takes its jobs from CMAKE_BUILD_PARALLEL_LEVEL
# (without it, one: 31 s against 13 s on 15 cores).
CMAKE_BUILD_PARALLEL_LEVEL="$VELQUORIN_JOBS" "$venv"/bin/pip install --no-index --no-build-isolation ./python
# Outside the repository, so that the installed package is the one imported.
cd "$venv"
"$venv"/bin/python -c "import velquorin, sys; assert velquorin.__file__.startswith(sys.prefix), velquorin.__file__; print(velquorin.roots([1, 0, -1]))"
# FLINT/Arb are installed above, so pip's build must have the precise
# component: digits= and exact coefficients.
"$venv"/bin/python -c "import velquorin; assert velquorin.HAVE_PRECISE, 'the installed module has no precise component'; print(velquorin.find_zeros(['1', '0', '-0.1'], digits=25))"
status=0
"$venv"/bin/python -m pytest -q -p no:cacheprovider "$repo"/python/tests || status=$?
if [ $status -ne 0 ]; then
  echo "pytest failed with status $status (5: no tests collected)" >&2
  exit 1
fi
