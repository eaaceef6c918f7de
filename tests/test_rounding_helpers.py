"""The nine public rounding helpers and the whole-block stake rounding."""
import math

import pytest
from hypothesis import given, settings, strategies as st

INF = float("inf")
NAN = float("nan")


@pytest.mark.parametrize(
    "name, number, expected",
    [
        ("round_to_previous_multiple_of_0_05", 1.23, 1.2),
        ("round_to_next_multiple_of_0_05", 1.23, 1.25),
        # the digit test looks at the amount rounded to cents, then returns that
        ("round_to_previous_multiple_of_0_05", 1.249, 1.25),
        ("round_to_next_multiple_of_0_05", 1.251, 1.25),
        # digit test passes although 1.2 % 0.05 is close to 0.05
        ("round_to_previous_multiple_of_0_05", 1.2, 1.2),
        ("round_to_previous_multiple_of_0_05", -0.03, -0.05),
        ("round_to_previous_multiple_of_0_5", -0.3, -0.5),
        ("round_to_next_multiple_of_0_5", -0.3, 0.0),
        ("round_to_previous_multiple_of_0_5", 1.7, 1.5),
        ("round_to_next_multiple_of_0_5", 1.7, 2.0),
        ("round_to_previous_multiple_of_0_5", 1.5, 1.5),
        ("round_to_next_multiple_of_0_5", 1.5, 1.5),
        ("round_to_next_multiple_of_0_8", 1.0, 1.6),
        ("round_to_next_multiple_of_0_8", 0.8, 0.8),
        # a tiny positive double remainder moves a decimal multiple up a step
        ("round_to_next_multiple_of_0_16", 0.8, 0.96),
        ("round_to_next_multiple_of_0_16", 3.2, 3.36),
        ("round_to_next_multiple_of_0_04", 0.8, 0.84),
        # a remainder just below the step keeps it
        ("round_to_next_multiple_of_0_16", 0.48, 0.48),
        ("round_to_next_multiple_of_1_6", 4.8, 4.8),
        ("round_to_next_multiple_of_0_4", 1.0, 1.2),
    ],
)
def test_rounding_examples(strategy, name, number, expected):
    result = getattr(strategy, name)(number)
    assert result == expected
    assert type(result) is float


@pytest.mark.parametrize(
    "name",
    ["round_to_next_multiple_of_0_05", "round_to_previous_multiple_of_0_05", "round_to_next_multiple_of_0_5"],
)
def test_integer_multiple_comes_back_as_that_integer(strategy, name):
    result = getattr(strategy, name)(2)
    assert result == 2 and type(result) is int


STEP_FUNCTIONS = [
    "round_to_previous_multiple_of_0_5",
    "round_to_next_multiple_of_0_5",
    "round_to_next_multiple_of_0_16",
    "round_to_next_multiple_of_1_6",
    "round_to_next_multiple_of_0_04",
    "round_to_next_multiple_of_0_4",
    "round_to_next_multiple_of_0_8",
]
CENT_FUNCTIONS = ["round_to_previous_multiple_of_0_05", "round_to_next_multiple_of_0_05"]


@pytest.mark.parametrize("name", STEP_FUNCTIONS)
@pytest.mark.parametrize("number", [INF, -INF, NAN])
def test_step_functions_give_nan_for_non_finite(strategy, name, number):
    assert math.isnan(getattr(strategy, name)(number))


@pytest.mark.parametrize(
    "number, error", [(INF, OverflowError), (-INF, OverflowError), (NAN, ValueError), ("1.0", TypeError), (None, TypeError)]
)
@pytest.mark.parametrize("name", CENT_FUNCTIONS)
def test_cent_functions_reject_non_finite_and_non_numbers(strategy, name, number, error):
    with pytest.raises(error):
        getattr(strategy, name)(number)


@pytest.mark.parametrize("name", STEP_FUNCTIONS)
def test_step_functions_reject_non_numbers(strategy, name):
    with pytest.raises(TypeError):
        getattr(strategy, name)(None)


# The helpers, written out in the interpreter's own terms, to check that every
# double-precision operation happens in the same order.
def _reference(name, number):
    steps = {"0_05": 0.05, "0_5": 0.5, "0_16": 0.16, "1_6": 1.6, "0_04": 0.04, "0_4": 0.4, "0_8": 0.8}
    step = steps[name.rsplit("multiple_of_", 1)[1]]
    if step == 0.05:
        digit = int(round(number * 100)) % 10
        if digit == 0 or digit == 5:
            return round(number, 2)
        remainder = number % 0.05
    else:
        remainder = number % step
        if remainder == 0:
            return round(number, 2)
    if "previous" in name:
        return round(number - remainder, 2)
    if step in (0.05, 0.5):
        return round(number + (step - remainder), 2)
    return round(number + step - remainder, 2)


@settings(max_examples=300, deadline=None)
@given(
    name=st.sampled_from(STEP_FUNCTIONS + CENT_FUNCTIONS),
    number=st.one_of(
        st.floats(min_value=-1e6, max_value=1e6, allow_nan=False),
        st.integers(min_value=-10**6, max_value=10**6).map(lambda c: c / 100),
        st.integers(min_value=-10**4, max_value=10**4),
    ),
)
def test_rounding_matches_the_interpreters_arithmetic(strategy, name, number):
    result = getattr(strategy, name)(number)
    expected = _reference(name, number)
    assert result == expected and type(result) is type(expected)


@pytest.mark.parametrize(
    "function, base_unit, value, expected",
    [
        ("nearest_multiple_of_5", 0.1, 2.5, 2.5),
        ("nearest_multiple_of_5", 0.1, 2.6, 3.0),
        ("nearest_multiple_of_5", 1, 62.5, 65),
        ("nearest_multiple_of_5", 1, 143.75, 145),
        # 0.28 / 0.04 evaluates to 7.000000000000001: one block more
        ("nearest_multiple_of_4", 0.01, 0.28, 0.32),
        # 0.6 / 0.2 evaluates to 2.9999999999999996; 3 * 0.2 rounds back to 0.6
        ("nearest_multiple_of_4", 0.05, 0.6, 0.6),
        ("nearest_multiple_of_4", 0.1, 0.0, 0.0),
        ("nearest_multiple_of_4", 0.1, -0.5, -0.4),
        # a whole number of blocks in decimals, one more in doubles (66 blocks of 2.35)
        ("nearest_multiple_of_5", 0.47, 122.2 / 0.8, 155.1),
    ],
)
def test_nearest_multiple_examples(strategy, function, base_unit, value, expected):
    result = getattr(strategy, function)(base_unit, value)
    assert result == expected
    assert type(result) is (int if isinstance(base_unit, int) else float)


@pytest.mark.parametrize(
    "base_unit, value, error",
    [(0, 1.0, ZeroDivisionError), (0.0, 1.0, ZeroDivisionError), (0.1, INF, OverflowError),
     (0.1, NAN, ValueError), ("1", 2.0, TypeError), (0.1, None, TypeError)],
)
def test_nearest_multiple_errors(strategy, base_unit, value, error):
    with pytest.raises(error):
        strategy.nearest_multiple_of_4(base_unit, value)


def test_nearest_multiple_looks_up_math_at_each_call(strategy, monkeypatch):
    class Spy:
        calls = []

        @staticmethod
        def ceil(x):
            Spy.calls.append(x)
            return 7

    monkeypatch.setattr(strategy, "math", Spy)
    assert strategy.nearest_multiple_of_5(1.0, 12.0) == 35.0
    assert Spy.calls == [12.0 / 5.0]
