"""The progress reports of find_zeros(p, progress=f)."""

import typing

__all__ = ["Progress", "reporter"]


class Progress(typing.NamedTuple):
    """How far one call of find_zeros has got, as it reports it.

    Within one call ``step`` and ``sweeps`` never decrease, and within one
    step ``converged`` never decreases.
    """
    #: The stage under way: "starting points", "first sweeps", "fall-back
    #: sweeps", "folded sweeps" (the sweeps of real coefficients), "radii",
    #: "clusters", "accuracy", "cluster disks", "realness and region" or
    #: "order".
    stage: str
    #: The stages begun so far, this one included; a stage run again is a
    #: new step.
    step: int
    #: Simultaneous iteration sweeps made so far, every stage (at the last
    #: report ``Result.sweeps``).
    sweeps: int
    #: Zeros whose points this step's sweeps have stopped, with the zeros at
    #: the origin, 0 to degree (in a stage other than sweeps, as the last
    #: sweeps left it).
    converged: int
    #: The polynomial's degree.
    degree: int


def reporter(progress):
    """What _core.find_zeros calls for progress=: the user's function with a
    Progress; TypeError for one that cannot be called."""
    if not callable(progress):
        raise TypeError("progress must be callable, got %s" % type(progress).__name__)

    def tell(stage, step, sweeps, converged, degree):
        progress(Progress(stage, step, sweeps, converged, degree))
    return tell
