"""Orv_Tandrel_Pim_Simulator: one session of the 1A "Agressive" ladder.

The ladder's cases run with scripted draws on three roads: a scripted object
bound as the module global `random` (which also logs the calls it gets), the
standard generator set to a state that draws the script (native draws), and
the same state drawn through a stand-in `random` (the interpreter's path).
"""
import math
import operator
import random
import time
import types
from decimal import Decimal
from fractions import Fraction

import pytest

import reference_simulator
from estimates_support import ScriptedRandom, draws_made, generic_random, interrupt_after, state_drawing

pytestmark = pytest.mark.usefixtures("isolated")

INF = math.inf
NAN = math.nan

ROADS = ["scripted", "native", "generic"]


def play(strategy, monkeypatch, road, args, results):
    """The simulator's answer for `args` with the draws `results`, on `road`;
    checks that exactly those draws were made."""
    if road == "scripted":
        scripted = ScriptedRandom(results)
        monkeypatch.setattr(strategy, "random", scripted)
        answer = strategy.Orv_Tandrel_Pim_Simulator(*args)
        assert scripted.log == scripted.expected_log(len(results))
        return answer
    random.setstate(state_drawing(results))
    if road == "generic":
        monkeypatch.setattr(strategy, "random", generic_random())
    answer = strategy.Orv_Tandrel_Pim_Simulator(*args)
    assert draws_made() == len(results)
    return answer


# (base_unit, initial_balance, goal, max_loss), draws, answer
LADDER = {
    "goal rounding to 0: yes, no draw": ((1, 100, 0.004, 50), [], "yes"),
    "goal below 0: yes, no draw": ((1.0, 100.0, -5.0, 50.0), [], "yes"),
    "base unit never used when the goal is 0": (("not a number", 100, 0, 50), [], "yes"),
    "first stake above the stop-loss: no draw": ((1, 100, 10, 19), [], "no"),
    "stop-loss test is strict": ((1, 100, 10, 20), [7], "yes"),
    "negative stop-loss stops at once": ((0.5, 100.0, 10.0, -1.0), [], "no"),
    "stop test with the unrounded stake": ((0.14, 10, 10, 2.8), [], "no"),
    "target is the unrounded sum: 3.3 does not end": ((0.064, 1.1, 2.2, 10), [7, 7, 7], "yes"),
    "target is the unrounded sum: 3.31 ends": ((0.1335, 1.1, 2.2, 10), [7], "yes"),
    "ints: 100 - 20 + 36 = 116": ((1, 100, 16, 100), [7], "yes"),
    "floats: the same values": ((1.0, 100.0, 16.0, 100.0), [7], "yes"),
    "ints stay exact above 2^53": ((1, 10**30, 16, 100), [7], "yes"),
    "floats absorb the stake at 1e30": ((1.0, 1e30, 16.0, 100.0), [], "yes"),
    "stake from the rounded unit, payout from the unrounded": ((0.125, 100, 2.1, 50), [7], "yes"),
    "a win at level 2 resets below the target (101.76 ends)": ((0.126, 100, 1.76, 50), [0, 7, 7], "yes"),
    "a win at level 2 resets below the target (1.77 needs one more)": ((0.126, 100, 1.77, 50), [0, 7, 7, 7], "yes"),
    "level 4 win below the target keeps the level and repeats the stake": ((1, 1000, 8, 1000), [0, 0, 0, 7, 4], "yes"),
    "... balance 1008 exactly": ((1, 1000, 9, 1000), [0, 0, 0, 7, 4, 7], "yes"),
    "a loss after a repeat doubles again (1018 ends)": ((1, 1000, 18, 1000), [0, 0, 0, 7, 0, 7], "yes"),
    "a loss after a repeat doubles again (19 needs one more)": ((1, 1000, 19, 1000), [0, 0, 0, 7, 0, 7, 7], "yes"),
    "0 is a loss": ((1, 100, 10, 50), [0, 0], "no"),
    "a unit rounding to 0 stakes nothing; payout 0.14": ((0.004, 100, 0.14, 0), [7], "yes"),
    "a negative unit: the deduction raises, a win lowers": ((-1, 100, 30, 50), [7, 0, 0, 0], "yes"),
    "landing on last_balance at level 5 resets (16 ends)": ((1, 100, 16, 1000), [0, 0, 0, 4, 0, 7, 7], "yes"),
    "landing on last_balance at level 5 resets (17 needs one more)": ((1, 100, 17, 1000), [0, 0, 0, 4, 0, 7, 7, 7],
                                                                      "yes"),
    "edge numbers pay 45 at level 3": ((1, 100, 16, 1000), [0, 0, 4, 32, 31, 7], "yes"),
    "NaN balance ends the loop: no": ((1.0, NAN, 10.0, 50.0), [], "no"),
    "NaN goal ends the loop: no": ((1.0, 100.0, NAN, 50.0), [], "no"),
    "NaN stop-loss never stops": ((1.0, 100.0, 10.0, NAN), [0, 0, 0, 0, 7, 7], "yes"),
    "infinite stop-loss never stops": ((1.0, 100.0, 10.0, INF), [0, 0, 0, 0, 7, 7], "yes"),
    "NaN base unit: the balance turns NaN after one draw": ((NAN, 100.0, 10.0, 50.0), [7], "no"),
}


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("args, results, answer", LADDER.values(), ids=LADDER.keys())
def test_ladder(strategy, monkeypatch, road, args, results, answer):
    assert play(strategy, monkeypatch, road, args, results) == answer


def test_answers_are_the_module_strings(strategy, monkeypatch):
    first = play(strategy, monkeypatch, "native", (1, 100, 16, 100), [7])
    again = play(strategy, monkeypatch, "generic", (1, 100, 16, 100), [7])
    stopped = strategy.Orv_Tandrel_Pim_Simulator(1, 100, 10, 19)
    assert first is again and first == "yes"
    assert stopped is strategy.Orv_Tandrel_Pim_Simulator(1, 100, 10, 10) and stopped == "no"


def test_keywords(strategy, monkeypatch):
    scripted = ScriptedRandom([7])
    monkeypatch.setattr(strategy, "random", scripted)
    assert strategy.Orv_Tandrel_Pim_Simulator(max_loss=100, goal=16, initial_balance=100, base_unit=1) == "yes"


def test_random_is_looked_up_at_every_draw(strategy, monkeypatch):
    second = ScriptedRandom([7, 7])

    class SwitchesAfterOneDraw(ScriptedRandom):
        def _choice(self, seq):
            monkeypatch.setattr(strategy, "random", second)
            return super()._choice(seq)

    first = SwitchesAfterOneDraw([0])
    monkeypatch.setattr(strategy, "random", first)
    # 80 after the loss, 100 after the level-2 win, 116 after the level-1 win.
    assert strategy.Orv_Tandrel_Pim_Simulator(1, 100, 0.5, 100) == "yes"
    assert first.log == first.expected_log(1) and second.log == second.expected_log(2)


FAILURES = {
    "non-number goal at the start": ((1, 100, "10", 50), TypeError),
    "None initial balance at the start": ((1, None, 10, 50), TypeError),
    "non-number base unit at the first stake": (("1", 100, 10, 50), TypeError),
    "None base unit at the first stake": ((None, 100, 10, 50), TypeError),
}


@pytest.mark.parametrize("args, error", FAILURES.values(), ids=FAILURES.keys())
def test_values_round_rejects(strategy, monkeypatch, args, error):
    scripted = ScriptedRandom([])
    monkeypatch.setattr(strategy, "random", scripted)
    with pytest.raises(error):
        strategy.Orv_Tandrel_Pim_Simulator(*args)
    assert scripted.log == []


class Logged:
    """A number that logs every operation made on it, and on the numbers made
    from it, in the order the operations are made."""

    def __init__(self, value, log):
        self.value, self.log = value, log

    def _op(self, name, other, fn, wrap=True):
        other_value = other.value if isinstance(other, Logged) else other
        self.log.append((name, self.value, other_value))
        result = fn(self.value, other_value)
        return Logged(result, self.log) if wrap else result

    def __round__(self, digits=None):
        return self._op("round", digits, round)

    def __repr__(self):
        return f"Logged({self.value!r})"

    __hash__ = None


def _logged_operator(name, fn, wrap):
    setattr(Logged, f"__{name}__", lambda self, other: self._op(name, other, fn, wrap))


for _name, _fn in (("add", operator.add), ("sub", operator.sub), ("mul", operator.mul),
                   ("radd", lambda a, b: b + a), ("rsub", lambda a, b: b - a), ("rmul", lambda a, b: b * a)):
    _logged_operator(_name, _fn, True)
for _name in ("lt", "le", "gt", "ge", "eq", "ne"):
    _logged_operator(_name, getattr(operator, _name), False)


def logged_session(simulator, random_owner, monkeypatch, values, results):
    """`simulator` on the four `values`, those given as ("L", v) made Logged,
    with the draws `results`: (answer or error, operation log, draws left)."""
    log = []
    args = [Logged(v[1], log) if isinstance(v, tuple) else v for v in values]
    scripted = ScriptedRandom(results)
    monkeypatch.setattr(random_owner, "random", scripted)
    try:
        outcome = simulator(*args)
    except Exception as error:
        outcome = (type(error), str(error))
    return outcome, log, scripted.results


L = "L"
# Money values of which some log their operations, and the draws.
LOGGED = {
    "all four, one win": (((L, 1), (L, 100), (L, 16), (L, 100)), [7]),
    "all four, level 5 and an edge number": (((L, 1), (L, 1000), (L, 8), (L, 1000)), [0, 0, 0, 7, 4]),
    "balance and stop-loss: the stop test's two sides": ((1.0, (L, 100.0), 10.0, (L, 19.0)), []),
    "balance and stop-loss, a few spins": ((0.5, (L, 100.0), 10.0, (L, 20.0)), [0, 0, 7, 0, 0, 0, 0, 0]),
    "base unit only": (((L, 0.125), 100.0, 2.1, 50.0), [0, 7, 7]),
    "goal only": ((1, 100, (L, 16.5), 100), [7, 0, 7]),
    "a base unit rounding to 0": (((L, 0.004), 100.0, 0.14, 0.0), [0, 7]),
    "a base unit of 0: compared once, after the stop test": (((L, 0), 100, 10, 50), []),
}


@pytest.mark.parametrize("values, results", LOGGED.values(), ids=LOGGED.keys())
def test_operations_left_to_right_as_the_interpreter(strategy, monkeypatch, values, results):
    got = logged_session(strategy.Orv_Tandrel_Pim_Simulator, strategy, monkeypatch, values, results)
    expected = logged_session(reference_simulator.simulator, reference_simulator, monkeypatch, values, results)
    assert got == expected and got[1]


def test_the_left_operand_fails_first(strategy):
    # float - Decimal raises TypeError on the stop test's left side before
    # its right side, 1405.0 - 10**400, would raise OverflowError.
    args = (Decimal("0.5"), 1405.0, 2.555, 10**400)
    with pytest.raises(TypeError) as expected:
        reference_simulator.simulator(*args)
    with pytest.raises(TypeError) as got:
        strategy.Orv_Tandrel_Pim_Simulator(*args)
    assert str(got.value) == str(expected.value)


def test_failing_draws(strategy, monkeypatch):
    monkeypatch.delattr(strategy, "random")
    with pytest.raises(NameError, match=r"^name 'random' is not defined$"):
        strategy.Orv_Tandrel_Pim_Simulator(1, 100, 10, 50)
    monkeypatch.setattr(strategy, "random", types.SimpleNamespace(), raising=False)
    with pytest.raises(AttributeError):
        strategy.Orv_Tandrel_Pim_Simulator(1, 100, 10, 50)

    def broken(seq):
        raise LookupError("no result")

    monkeypatch.setattr(strategy, "random", types.SimpleNamespace(choice=broken))
    with pytest.raises(LookupError, match="no result"):
        strategy.Orv_Tandrel_Pim_Simulator(1, 100, 10, 50)
    # Without a draw, `random` is never needed.
    assert strategy.Orv_Tandrel_Pim_Simulator(1, 100, 0, 50) == "yes"


def test_random_from_the_builtins(strategy, monkeypatch):
    import builtins

    monkeypatch.delattr(strategy, "random")
    monkeypatch.setattr(builtins, "random", ScriptedRandom([7]), raising=False)
    assert strategy.Orv_Tandrel_Pim_Simulator(1, 100, 16, 100) == "yes"


# Sessions that cannot end are refused before their first draw: every stake
# rounds to 0 and no win can bring the balance to either end.
REFUSED = {
    "base unit 0": (0, 100, 10, 50),
    "base unit 0.0, stop-loss 0": (0.0, 100.0, 10.0, 0.0),
    "base unit -0.0": (-0.0, 100.0, 10.0, 50.0),
    "base unit 0 with a NaN stop-loss": (0.0, 100.0, 10.0, NAN),
    "base unit 0, int balance beyond a double": (0, 10**400, 10, 50),
    "no payout before the arithmetic overflows": (5e-324, 100.0, 10.0, 50.0),
    "no payout moves a balance of 1e30": (1e-300, 1e30, 1e20, 50.0),
    "positive payouts, infinite goal": (0.004, 100, INF, 50),
    "negative payouts, infinite stop-loss": (-0.004, 100, 10, INF),
    "negative payouts, NaN stop-loss": (-0.004, 100.0, 10.0, NAN),
}


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("args", REFUSED.values(), ids=REFUSED.keys())
def test_sessions_that_cannot_end_are_refused(strategy, monkeypatch, road, args):
    with pytest.raises(ValueError, match=r"^this simulated session cannot end: with a base unit of .* every stake "
                                         r"rounds to 0, "):
        play(strategy, monkeypatch, road, args, [])


class _IntZero(int):
    pass


class _FloatZero(float):
    pass


class _EqFails(Decimal):
    def __eq__(self, other):
        raise ArithmeticError("no comparison")

    __hash__ = Decimal.__hash__


# Zeros that cannot be judged as exact ints and floats: `base_unit == 0`
# decides, and a failing comparison goes to the caller.
ZEROS = {
    "False": (False, 372.8, 123456789, 79.04),
    "Decimal('0')": (Decimal("0"), 100, 10, 50),
    "Decimal('-0')": (Decimal("-0"), 100, 10, 50),
    "Fraction(0)": (Fraction(0), 100, 10, 50),
    "int subclass": (_IntZero(0), 100, 10, 50),
    "float subclass": (_FloatZero(0.0), 100, 10, 50),
    "int 0, Decimal stop-loss": (0, 100, 10, Decimal(50)),
    "failing __eq__": (_EqFails("0"), 100, 10, 50),
}


@pytest.mark.parametrize("estimate", [False, True], ids=["simulator", "percentage"])
@pytest.mark.parametrize("args", ZEROS.values(), ids=ZEROS.keys())
def test_zeros_of_other_types_are_refused(strategy, estimate, args):
    before = random.getstate()
    call = strategy.Orv_Tandrel_Pim_Percentage if estimate else strategy.Orv_Tandrel_Pim_Simulator
    extra = (None, True) if estimate else ()
    if isinstance(args[0], _EqFails):
        error, message = ArithmeticError, "no comparison"
    else:
        error = ValueError
        message = (f"this simulated session cannot end: with a base unit of {args[0]!r} every stake rounds to 0, "
                   "and no win at any level changes the balance")
    with pytest.raises(error) as info:
        call(*args, *extra)
    assert str(info.value) == message
    assert random.getstate() == before


# The same kinds of values where the session does end, however rarely its
# wins pay: they are played.
ENDING = {
    "base unit 0, goal 0": ((0, 100, 0, 50), [], "yes"),
    "base unit 0, negative stop-loss": ((0, 100, 10, -1), [], "no"),
    "base unit 0.004 reaches the goal": ((0.004, 100, 0.28, 50), [7, 7], "yes"),
    "base unit 0.004 with a stop-loss of 0": ((0.004, 100, 0.14, 0), [0, 7], "yes"),
    "payout 0.01 from level 1": ((0.0002, 100, 0.02, 50), [7, 7], "yes"),
    "negative 0.004 falls to the stop-loss": ((-0.004, 100, 10, 0.1), [7], "no"),
    "base unit 0.0001: the first payout at level 3": ((0.0001, 100, 0.01, 50), [0, 0, 7], "yes"),
    "base unit -0.0001: a level-3 win falls to the stop-loss": ((-0.0001, 100, 10, 0), [0, 0, 7], "no"),
    "base unit 1e-6: the first payout at level 10": ((1e-6, 100.0, 0.01, 50.0), [0] * 9 + [7], "yes"),
    "a balance of 2^53: the first payout it keeps at level 11": ((0.0001, 2.0**53, 2.0, 50.0), [0] * 10 + [7],
                                                                 "yes"),
}


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("args, results, answer", ENDING.values(), ids=ENDING.keys())
def test_sessions_near_the_refusal_still_end(strategy, monkeypatch, road, args, results, answer):
    assert play(strategy, monkeypatch, road, args, results) == answer


# An int balance that no float equals becomes the nearest float at the first
# deduction of a float stake, and an int recovery target like that stays
# until a win sets it anew: these sessions are judged on the values they
# keep.  seed, estimate, arguments, how the interpreter ends it; a refusal
# with the draws made before it.
BIG_INTS = {
    "the deduction reaches the target": (0, False, (5e-324, -10**37, 100.0, 2**63), "yes"),
    "the deduction reaches the target, unit 0.0": (0, False, (0.0, -10**37, 100.0, 2**63), "yes"),
    "the deduction reaches the target, estimate": (0, True, (5e-324, -10**37, 100.0, 2**63), 100.0),
    "the deduction reaches the target, Decimal stop-loss": (0, False, (0.0, -10**37, 100.0, Decimal(2**63)), "yes"),
    "two losses, then no win resets: the stake overflows": (3, False, (5e-324, 10**17 + 1, 10**20, 10),
                                                            OverflowError),
    "two losses, unit 0.0": (3, False, (0.0, 10**17 + 1, 10**20, 10), OverflowError),
    "a win at level 1 keeps the float: refused": (1, False, (5e-324, 10**17 + 1, 10**20, 10), (ValueError, 1)),
    "a win at level 2 keeps the float: refused": (0, False, (5e-324, 10**17 + 1, 10**20, 10), (ValueError, 2)),
    "a win at level 2, unit 0.0": (0, False, (0.0, 10**17 + 1, 10**20, 10), (ValueError, 2)),
    "int stakes: refused at once": (0, False, (0, 10**17 + 1, 10, 50), (ValueError, 0)),
    "int stakes, float goal: refused at once": (0, False, (0, 10**17 + 1, 10.0, 50), (ValueError, 0)),
}


def _ending(call):
    """What a call returns, or the type and message of what it raises."""
    try:
        return call()
    except (ValueError, OverflowError) as error:
        return type(error), str(error)


@pytest.mark.parametrize("seed, estimate, args, ends", BIG_INTS.values(), ids=BIG_INTS.keys())
def test_big_int_balances_end_as_the_interpreter_ends_them(strategy, seed, estimate, args, ends):
    random.seed(seed)
    if estimate:
        got = _ending(lambda: strategy.Orv_Tandrel_Pim_Percentage(*args, None, True))
    else:
        got = _ending(lambda: strategy.Orv_Tandrel_Pim_Simulator(*args))
    after = random.getstate()
    random.seed(seed)
    if isinstance(ends, tuple):
        # The reference plays a tiny unit's endless session for ever: the
        # refusal and its draws are checked here.
        error, draws = ends
        assert got == (error, f"this simulated session cannot end: with a base unit of {args[0]!r} every stake "
                              "rounds to 0, and no win at any level changes the balance")
        for _ in range(draws):
            random.choice(range(37))
    else:
        reference = reference_simulator.percentage if estimate else reference_simulator.simulator
        assert got == _ending(lambda: reference(*args))
        assert (got[0] if isinstance(got, tuple) else got) == ends
    assert random.getstate() == after


def test_a_base_unit_of_1e6_is_played(strategy):
    # Its first payout, 0.01, comes from a win at level 10: about a million
    # spins to a goal of 5.
    before = random.getstate()
    assert strategy.Orv_Tandrel_Pim_Simulator(1e-6, 100.0, 5.0, 50.0) == "yes"
    assert random.getstate() != before


def test_ctrl_c_stops_an_endless_generic_session(strategy, monkeypatch, ctrl_c):
    # Always 0 (a C function, no Python code between draws) and no stop-loss:
    # this session never ends by itself.
    monkeypatch.setattr(strategy, "random", types.SimpleNamespace(choice=min))
    start = time.monotonic()
    with interrupt_after(0.3), pytest.raises(KeyboardInterrupt):
        strategy.Orv_Tandrel_Pim_Simulator(1, 100, 10, INF)
    assert time.monotonic() - start < 5
