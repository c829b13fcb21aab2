"""The examples in the docstrings run as written."""

import doctest

import velquorin


def test_docstring_examples():
    failed, attempted = doctest.testmod(velquorin, verbose=False)
    assert attempted > 0 and failed == 0
