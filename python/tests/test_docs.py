"""The examples in the docstrings run as written."""

import doctest

import pytest

import velquorin
import velquorin._plot
import velquorin.polynomial


@pytest.mark.parametrize("module", [velquorin, velquorin.polynomial, velquorin._plot],
                         ids=["velquorin", "polynomial", "plot"])
def test_docstring_examples(module):
    if module is velquorin._plot:
        pytest.importorskip("matplotlib")
    failed, attempted = doctest.testmod(module, verbose=False)
    assert attempted > 0 and failed == 0
