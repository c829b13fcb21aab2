# Type stubs of the package velquorin: the names editors complete, with the
# signatures of the functions; the docstrings are in __init__.py.
import enum
from typing import Any, List, Sequence, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str
DEFAULT_MAX_SWEEPS: int

class NonFiniteError(ValueError, np.linalg.LinAlgError):
    """A coefficient is infinite or NaN."""

class Status(enum.IntEnum):
    """Outcome of find_zeros."""
    VERIFIED = 0
    UNVERIFIED = 1
    LEADING_ZERO = 2
    NOT_FINITE = 3

class Result:
    """Zeros of one polynomial with an error radius for each."""
    status: Status
    zeros: npt.NDArray[np.complex128]
    radius: npt.NDArray[np.float64]
    cluster: npt.NDArray[np.int64]
    sweeps: int
    solver_found: int
    def __init__(self, status: int, zeros: npt.ArrayLike, radius: npt.ArrayLike,
                 cluster: npt.ArrayLike, sweeps: int = ..., solver_found: int = ...) -> None: ...
    @property
    def degree(self) -> int: ...
    @property
    def verified(self) -> bool: ...

@overload
def roots(p: Sequence[Sequence[complex]], *,
          threads: int = ...) -> List[npt.NDArray[Any]]:
    """Many polynomials: roots_batch(p, threads=threads)."""
@overload
def roots(p: npt.ArrayLike, *,
          threads: int = ...) -> Union[npt.NDArray[np.float64], npt.NDArray[np.complex128], List[npt.NDArray[Any]]]:
    """The roots of p[0] * x**n + ... + p[n], as numpy.roots returns them
    (a list of them for a 2-D array)."""

def roots_batch(polys: Union[npt.ArrayLike, Sequence[npt.ArrayLike]], *,
                threads: int = ...) -> List[npt.NDArray[Any]]:
    """roots for each polynomial of a batch, over threads."""

@overload
def find_zeros(p: Sequence[Sequence[complex]], *, max_sweeps: int = ...,
               threads: int = ...) -> List[Result]: ...
@overload
def find_zeros(p: npt.ArrayLike, *, max_sweeps: int = ...,
               threads: int = ...) -> Union[Result, List[Result]]:
    """Every zero with a proven radius; a list of Results for a batch."""
