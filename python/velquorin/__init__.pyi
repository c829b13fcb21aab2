# Type stubs of the package velquorin: the names editors complete, with the
# signatures of the functions; the docstrings are in __init__.py.
import enum
from decimal import Decimal
from fractions import Fraction
from typing import (Any, Callable, Iterable, List, Literal, NamedTuple, Optional, Sequence, Tuple, Union,
                    overload)

import numpy as np
import numpy.typing as npt

__version__: str
DEFAULT_MAX_SWEEPS: int
HAVE_PRECISE: bool

class NonFiniteError(ValueError, np.linalg.LinAlgError):
    """A coefficient is infinite or NaN."""

class Status(enum.IntEnum):
    """Outcome of find_zeros, with or without digits (vq::status)."""
    VERIFIED = 0
    UNVERIFIED = 1
    LEADING_ZERO = 2
    NOT_FINITE = 3
    BAD_REGION = 4
    MULTIPLE = 5
    CLUSTER = 6
    BAD_COEFFICIENT = 7

class Realness(enum.IntEnum):
    """What is proven about the imaginary part of a zero."""
    UNDECIDED = 0
    REAL = 1
    NONREAL = 2

class Placement(enum.IntEnum):
    """Whether a returned zero lies in the region asked for."""
    UNDECIDED = 0
    INSIDE = 1

class Region:
    """A closed region of the complex plane for find_zeros(p, region=...)."""
    def __init__(self, shape: int, center: complex = ..., radius: float = ...,
                 re_min: float = ..., re_max: float = ..., im_min: float = ...,
                 im_max: float = ...) -> None: ...
    @classmethod
    def plane(cls) -> "Region": ...
    @classmethod
    def real_axis(cls) -> "Region": ...
    @classmethod
    def disk(cls, center: complex, r: float) -> "Region": ...
    @classmethod
    def unit_disk(cls) -> "Region": ...
    @classmethod
    def rect(cls, x0: float, x1: float, y0: float, y1: float) -> "Region": ...
    @classmethod
    def half_plane(cls, side: Literal["upper", "lower", "right", "left"],
                   c: float = ...) -> "Region": ...
    @property
    def shape(self) -> str: ...
    @property
    def center(self) -> complex: ...
    @property
    def radius(self) -> float: ...
    @property
    def bounds(self) -> Tuple[float, float, float, float]: ...

PreciseStatus = Status

class ZeroKind(enum.IntEnum):
    """What one PreciseZero stands for."""
    SIMPLE = 0
    MULTIPLE = 1
    CLUSTER = 2

class PreciseZero:
    """One disk of a PreciseResult: decimal strings, nearest double, radius."""
    re: str
    im: str
    value: complex
    radius: str
    radius_d: float
    multiplicity: int
    kind: ZeroKind
    meets_digits: bool
    in_region: Placement
    def __init__(self, re: str, im: str, value: complex, radius: str, radius_d: float,
                 multiplicity: int, kind: int, meets_digits: bool,
                 in_region: int = ...) -> None: ...

class PreciseResult:
    """Zeros of one polynomial to a number of digits, each in a proven disk."""
    status: PreciseStatus
    digits: int
    degree: int
    zeros: Tuple[PreciseZero, ...]
    max_bits_used: int
    region_inside: int
    region_undecided: int
    def __init__(self, status: int, digits: int, degree: int,
                 zeros: Sequence[Any], max_bits_used: int = ...,
                 region_inside: Optional[int] = ..., region_undecided: int = ...) -> None: ...
    @property
    def values(self) -> npt.NDArray[np.complex128]: ...
    @property
    def multiplicity(self) -> npt.NDArray[np.int64]: ...
    def __len__(self) -> int: ...

_Exact = Union[int, float, complex, Fraction, Decimal, str]
_Order = Optional[Literal["none", "real_imag", "modulus"]]

class Cluster(NamedTuple):
    """A cluster of zeros: abs(z - centre) <= radius holds exactly size zeros."""
    size: int
    centre: complex
    radius: float

class Progress(NamedTuple):
    """How far one call of find_zeros has got (progress=)."""
    stage: str
    step: int
    sweeps: int
    converged: int
    degree: int

class Result:
    """Zeros of one polynomial with an error radius for each."""
    status: Status
    zeros: npt.NDArray[np.complex128]
    radius: npt.NDArray[np.float64]
    cluster: npt.NDArray[np.int64]
    sweeps: int
    solver_found: int
    real: npt.NDArray[np.int8]
    in_region: npt.NDArray[np.int8]
    region_inside: int
    region_undecided: int
    region: Optional[Region]
    clusters: List[Cluster]
    cluster_of: npt.NDArray[np.int64]
    def __init__(self, status: int, zeros: npt.ArrayLike, radius: npt.ArrayLike,
                 cluster: npt.ArrayLike, sweeps: int = ..., solver_found: int = ...,
                 real: Optional[npt.ArrayLike] = ..., in_region: Optional[npt.ArrayLike] = ...,
                 region_inside: Optional[int] = ..., region_undecided: int = ...,
                 region: Optional[Region] = ...,
                 clusters: Iterable[Tuple[int, complex, float]] = ...,
                 cluster_of: Optional[npt.ArrayLike] = ...) -> None: ...
    @property
    def degree(self) -> int: ...
    @property
    def verified(self) -> bool: ...
    def __eq__(self, other: object) -> bool: ...
    def _repr_svg_(self) -> str: ...

class Ordering:
    """The orders of order= (the C++ vq::ordering); the names work too."""
    NONE: "Ordering"
    REAL_IMAG: "Ordering"
    MODULUS: "Ordering"

def roots(p: npt.ArrayLike, *, threads: int = ...,
          order: Union[_Order, Ordering] = ...) -> Union[npt.NDArray[np.float64], npt.NDArray[np.complex128]]:
    """The roots of p[0] * x**n + ... + p[n], as numpy.roots returns them;
    what numpy.roots rejects (2-D input among it) raises as numpy raises."""

def roots_batch(polys: Union[npt.ArrayLike, Sequence[npt.ArrayLike]], *,
                threads: int = ...) -> List[npt.NDArray[Any]]:
    """roots for each polynomial of a batch, over threads."""

@overload
def find_zeros(p: Sequence[Union[_Exact, Tuple[_Exact, _Exact]]], *, digits: int,
               max_bits: int = ..., order: _Order = ..., threads: int = ...,
               region: Optional[Region] = ...) -> PreciseResult:
    """The zeros to `digits` digits, from doubles or exact coefficients."""
@overload
def find_zeros(p: Sequence[Sequence[complex]], *, max_sweeps: int = ...,
               threads: int = ..., region: Optional[Region] = ...,
               order: _Order = ...) -> List[Result]: ...
@overload
def find_zeros(p: npt.ArrayLike, *, max_sweeps: int = ..., threads: int = ...,
               region: Optional[Region] = ...,
               order: _Order = ...,
               progress: Optional[Callable[[Progress], object]] = ...) -> Union[Result, List[Result]]:
    """Every zero with a proven radius; a list of Results for a batch
    (deprecated: call find_zeros_batch)."""

class BatchResult:
    status: npt.NDArray[np.int32]
    returned: npt.NDArray[np.int32]
    zeros: npt.NDArray[np.complex128]
    radius: npt.NDArray[np.float64]
    cluster: npt.NDArray[np.int32]
    real: npt.NDArray[np.int8]
    in_region: npt.NDArray[np.int8]
    region_inside: npt.NDArray[np.int32]
    region_undecided: npt.NDArray[np.int32]
    sweeps: npt.NDArray[np.int32]
    def __len__(self) -> int: ...
    def __getitem__(self, k: int) -> Result: ...
    @property
    def verified(self) -> npt.NDArray[np.bool_]: ...

def find_zeros_batch(polys: npt.ArrayLike, *, max_sweeps: int = ..., threads: int = ...,
                     region: Optional[Region] = ...,
                     order: Union[_Order, Ordering] = ...) -> BatchResult:
    """find_zeros for each row of a 2-D array, the results as 2-D arrays."""

def density(polys: Optional[Any] = ..., *, ensemble: Optional[str] = ...,
            window: Tuple[float, float, float, float] = ...,
            size: Union[int, Tuple[int, int]] = ..., count: Optional[int] = ...,
            seed: int = ..., threads: int = ..., max_sweeps: int = ...,
            chunk: int = ...) -> npt.NDArray[np.uint64]:
    """The zeros of many polynomials counted into the pixels of a window."""

def plot(result: Result, ax: Any = ..., *, region: Optional[Region] = ...,
         title: Optional[str] = ...) -> Any:
    """Draw a Result with matplotlib: zeros, disks to scale, clusters, the region."""
