"""Orv_Tandrel_Pim_Percentage and Orv_Tandrel_Pim_Optimal_Base_Unit."""
import builtins
import gc
import random
import signal
import sys
import time

import pytest

import reference_simulator
from estimates_support import ScriptedRandom, interrupt_after, native

pytestmark = pytest.mark.usefixtures("isolated")

PROBABILITY_LINE = "Please wait while calculating the probability ...\n"
SEARCH_LINE = "Please wait while calculating the optimal base unit ...\n"


class Simulator:
    """Stands in for Orv_Tandrel_Pim_Simulator: answers from `answer(call)`,
    records its arguments."""

    def __init__(self, answer):
        self.answer = answer
        self.calls = []

    def __call__(self, *args, **kwargs):
        assert not kwargs
        self.calls.append(args)
        return self.answer(len(self.calls))


@pytest.fixture
def simulator(strategy, monkeypatch):
    """Binds a stand-in simulator answering "yes" to every third call."""
    stand_in = Simulator(lambda n: "yes" if n % 3 == 0 else "no")
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Simulator", stand_in)
    return stand_in


# --- Orv_Tandrel_Pim_Percentage ---------------------------------------------

MESSAGES = [(True, ""), (1, ""), ("x", ""), ([0], ""), (False, PROBABILITY_LINE), (None, PROBABILITY_LINE),
            (0, PROBABILITY_LINE), ("", PROBABILITY_LINE)]


@pytest.mark.parametrize("messages_off, printed", MESSAGES)
def test_message_by_truth_of_messages_off(strategy, simulator, capsys, messages_off, printed):
    assert strategy.Orv_Tandrel_Pim_Percentage(0.5, 100, 10, 50, None, messages_off) == 33.33
    assert capsys.readouterr().out == printed


def test_message_comes_before_the_first_session(strategy, monkeypatch, capsys):
    seen = []
    stand_in = Simulator(lambda n: seen.append(capsys.readouterr().out) or "no")
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Simulator", stand_in)
    strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, False)
    assert seen[0] == PROBABILITY_LINE and set(seen[1:]) == {""}


def test_truth_of_messages_off_taken_once_and_first(strategy, simulator, capsys):
    class Flag:
        tests = 0

        def __bool__(self):
            Flag.tests += 1
            return True

    strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, Flag())
    assert Flag.tests == 1

    class Broken:
        def __bool__(self):
            raise RuntimeError("no truth")

    with pytest.raises(RuntimeError, match="no truth"):
        strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, Broken())
    assert len(simulator.calls) == 10000 and capsys.readouterr().out == ""


def test_every_pass_calls_the_simulator_with_the_same_objects(strategy, simulator):
    unit, balance, goal, loss, reserved = 0.125, 100, [10], object(), object()
    strategy.Orv_Tandrel_Pim_Percentage(unit, balance, goal, loss, reserved, True)
    assert len(simulator.calls) == 10000
    assert all(len(call) == 4 and all(a is b for a, b in zip(call, (unit, balance, goal, loss)))
               for call in simulator.calls)


class Answer:
    """A simulator answer whose == logs its other operand and gives `equal`."""

    def __init__(self, equal, log):
        self.equal, self.log = equal, log

    def __eq__(self, other):
        self.log.append(other)
        return self.equal

    __hash__ = None


COUNTS = {
    "always yes": (lambda n: "yes", 100.0),
    "every second": (lambda n: "yes" if n % 2 else "no", 50.0),
    "never": (lambda n: "no", 0.0),
    "a yes built at run time": (lambda n: "".join(["y", "es"]), 100.0),
    "anything else is no": (lambda n: "Yes" if n % 2 else 1, 0.0),
    "first 6543": (lambda n: "yes" if n <= 6543 else "no", 65.43),
    "one": (lambda n: "yes" if n == 10000 else None, 0.01),
}


@pytest.mark.parametrize("answer, percentage", COUNTS.values(), ids=COUNTS.keys())
def test_counts_the_yes_answers(strategy, monkeypatch, answer, percentage):
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Simulator", Simulator(answer))
    result = strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, True)
    assert result == percentage and type(result) is float


def test_answer_is_the_left_operand_and_its_comparison_is_added(strategy, monkeypatch):
    log = []
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Simulator", Simulator(lambda n: Answer(True, log)))
    assert strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, True) == 100.0
    assert log == ["yes"] * 10000
    # result += (answer == "yes"): a comparison giving 2 adds 2.
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Simulator", Simulator(lambda n: Answer(2, log)))
    assert strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, True) == 200.0


class CountingRandom:
    """A `random` that is not the standard module (the draws go through the
    interpreter) and draws from the standard generator, counting its draws."""

    def __init__(self):
        self.draws = 0

    def choice(self, seq):
        self.draws += 1
        return random.choice(seq)


@pytest.mark.parametrize("replace_random", [False, True], ids=["own simulator", "own simulator, random replaced"])
def test_simulator_looked_up_at_every_pass(strategy, monkeypatch, replace_random):
    own = strategy.Orv_Tandrel_Pim_Simulator
    counting = CountingRandom()

    def rebinding(n):
        if n == 4000:  # from here on the module's own simulator plays
            monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Simulator", own)
            if replace_random:
                monkeypatch.setattr(strategy, "random", counting)
        return "yes"

    stand_in = Simulator(rebinding)
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Simulator", stand_in)
    before = random.getstate()
    result = strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, True)
    after = random.getstate()
    random.setstate(before)
    expected = 4000 + sum(reference_simulator.simulator(1, 100, 10, 50) == "yes" for _ in range(6000))
    assert len(stand_in.calls) == 4000
    assert result == expected / 100 and random.getstate() == after
    assert (counting.draws > 0) == replace_random


def draws_since(state):
    return native().draws_between(state[1], random.getstate()[1], 10**9)


# Every session stakes 0 and answers "yes" at its first level-1 win.
ALWAYS_YES = (0.004, 100, 0.14, 0.0)


@pytest.mark.parametrize("road", ["native", "generic"])
def test_a_finalizer_that_rebinds_the_simulator(strategy, monkeypatch, road):
    # The collector frees a cycle whose finalizer rebinds the simulator while
    # the estimate runs (on the native road when the generator's state is
    # taken; on the generic road in the interpreter's draws): the pass under
    # way ends as it began, the passes after it call what is bound then.
    if road == "native" and sys.version_info >= (3, 12):
        pytest.skip("from 3.12 on, collections wait for the next bytecode; the native road runs none")
    if road == "generic":
        monkeypatch.setattr(strategy, "random", CountingRandom())
    before = random.getstate()
    finalized, first_call = [], []
    stand_in = Simulator(lambda n: first_call.append(draws_since(before)) or "no")

    class Rebinds:
        def __del__(self):
            finalized.append(draws_since(before))
            strategy.Orv_Tandrel_Pim_Simulator = stand_in  # the namespace is put back after the test

    cycle = Rebinds()
    cycle.cycle = cycle
    del cycle
    threshold = gc.get_threshold()
    gc.set_threshold(1)
    try:  # no allocation on the way in (the arguments by position)
        result = strategy.Orv_Tandrel_Pim_Percentage(0.004, 100, 0.14, 0.0, None, True)
    finally:
        gc.set_threshold(*threshold)
    assert len(finalized) == 1
    # The own passes: those that ended before the finalizer ran, and the one under way.
    random.setstate(before)
    ends = []
    while not ends or ends[-1] <= finalized[0]:
        assert reference_simulator.simulator(*ALWAYS_YES) == "yes"
        ends.append(draws_since(before))
    assert result == len(ends) / 100 and len(stand_in.calls) == 10000 - len(ends)
    assert first_call[0] == ends[-1]


def test_simulator_missing_or_from_the_builtins(strategy, monkeypatch):
    monkeypatch.delattr(strategy, "Orv_Tandrel_Pim_Simulator")
    with pytest.raises(NameError, match=r"^name 'Orv_Tandrel_Pim_Simulator' is not defined$"):
        strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, True)
    stand_in = Simulator(lambda n: "yes")
    monkeypatch.setattr(builtins, "Orv_Tandrel_Pim_Simulator", stand_in, raising=False)
    assert strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, True) == 100.0


def test_simulator_raising_ends_the_estimate(strategy, monkeypatch):
    def answer(n):
        if n == 77:
            raise ArithmeticError("pass 77")
        return "yes"

    stand_in = Simulator(answer)
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Simulator", stand_in)
    with pytest.raises(ArithmeticError, match="pass 77"):
        strategy.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, None, True)
    assert len(stand_in.calls) == 77


REAL = {
    "goal rounding to 0": ((1, 100, 0.004, 50), 100.0),
    "stop-loss below the first stake": ((1, 100, 50, 10), 0.0),
    "base unit 0.004 cannot lose": ((0.004, 100, 10, 50), 100.0),
    "base unit 0.004, stop-loss 0": ((0.004, 100.0, 1.0, 0.0), 100.0),
    "base unit 0.0001: paid from level 3 on, every session ends": ((0.0001, 100.0, 10.0, 50.0), 100.0),
}


@pytest.mark.parametrize("args, percentage", REAL.values(), ids=REAL.keys())
def test_estimates_with_the_module_simulator(strategy, args, percentage):
    assert strategy.Orv_Tandrel_Pim_Percentage(*args, None, True) == percentage


def test_estimate_equals_10000_simulator_calls(strategy):
    before = random.getstate()
    result = strategy.Orv_Tandrel_Pim_Percentage(0.1, 100.0, 10.0, 50.0, "reserved", True)
    after = random.getstate()
    random.setstate(before)
    count = sum(strategy.Orv_Tandrel_Pim_Simulator(0.1, 100.0, 10.0, 50.0) == "yes" for _ in range(10000))
    assert result == round(count * 100 / 10000, 2) and random.getstate() == after


def test_a_session_that_cannot_end_is_refused(strategy, capsys):
    before = random.getstate()
    with pytest.raises(ValueError, match="^this simulated session cannot end: "):
        strategy.Orv_Tandrel_Pim_Percentage(0, 100, 10, 50, None, False)
    assert random.getstate() == before and capsys.readouterr().out == PROBABILITY_LINE


# A long estimate: every stake 0, a payout of 0.01 per level-1 win, a goal
# of 1000 -- about 10^5 wins per session, 10^9 spins per estimate.
LONG = (0.0002, 100.0, 1000.0, 50.0, None, True)


def test_ctrl_c_stops_a_native_estimate(strategy, ctrl_c):
    before = random.getstate()
    start = time.monotonic()
    with interrupt_after(0.3), pytest.raises(KeyboardInterrupt):
        strategy.Orv_Tandrel_Pim_Percentage(*LONG)
    assert time.monotonic() - start < 3
    # The generator holds the draws made: its state follows on from the one before.
    assert native().draws_between(before[1], random.getstate()[1], 10**10) > 0


@pytest.mark.parametrize("replace_random", [True, False], ids=["simulator and random", "simulator only"])
def test_replacements_by_a_signal_handler_take_effect_at_once(strategy, replace_random):
    stand_in = Simulator(lambda n: "no")
    wins = ScriptedRandom([7] * 200000)

    def handler(signum, frame):  # the namespace is put back after the test
        strategy.Orv_Tandrel_Pim_Simulator = stand_in
        if replace_random:
            strategy.random = wins

    previous = signal.signal(signal.SIGINT, handler)
    try:
        with interrupt_after(0.3):
            result = strategy.Orv_Tandrel_Pim_Percentage(*LONG)
    finally:
        signal.signal(signal.SIGINT, previous)
    # The session under way when the handler ran went on (with the scripted
    # draws when `random` was replaced); the passes after it called the stand-in.
    assert 0 < len(stand_in.calls) < 10000 and (len(wins.log) > 0) == replace_random
    assert result == round((10000 - len(stand_in.calls)) * 100 / 10000, 2)


# --- Orv_Tandrel_Pim_Optimal_Base_Unit --------------------------------------

class Host:
    """Stands in for the host's Rovanta: get_base_units gives `chips`."""

    def __init__(self, chips):
        self.chips = chips
        self.calls = []

    def get_base_units(self, *args, **kwargs):
        assert not kwargs
        self.calls.append(args)
        return self.chips


class Estimate:
    """Stands in for Orv_Tandrel_Pim_Percentage: percentages by chip."""

    def __init__(self, percentages):
        self.percentages = percentages
        self.calls = []

    def __call__(self, *args, **kwargs):
        assert not kwargs
        self.calls.append(args)
        return self.percentages[args[0]]


def search(strategy, monkeypatch, chips, percentages, money=(100, 10, 50), reserved=None):
    host, estimate = Host(chips), Estimate(percentages)
    monkeypatch.setattr(strategy, "Rovanta", host)
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Percentage", estimate)
    result = strategy.Orv_Tandrel_Pim_Optimal_Base_Unit("casino", "table", "EUR", *money, reserved)
    return result, host, estimate


# chips, (initial_balance, goal, max_loss), percentages of the estimated chips, estimated, result
SEARCHES = {
    "25 above the goal is not estimated": ([0.5, 1, 5, 25], (100, 10, 50), {0.5: 60.0, 1: 70.0, 5: 65.0},
                                           [0.5, 1, 5], (1, 70.0)),
    "ties go to the earlier chip": ([0.5, 1, 5], (100, 10, 50), {0.5: 60.0, 1: 70.0, 5: 70.0},
                                    [0.5, 1, 5], (1, 70.0)),
    "a chip equal to the goal": ([10, 11], (100, 10, 50), {10: 5.0}, [10], (10, 5.0)),
    "a chip equal to the balance": ([100, 101], (100, 200, 500), {100: 5.0}, [100], (100, 5.0)),
    "a chip equal to the stop-loss": ([50, 51], (100, 100, 50), {50: 5.0}, [50], (50, 5.0)),
    "nothing admissible: the first chip with 0.0": ([20, 30], (100, 10, 50), {}, [], (20, 0.0)),
    "all estimates 0.0, first chip not admissible": ([25, 1, 2], (100, 10, 50), {1: 0.0, 2: 0.0},
                                                     [1, 2], (25, 0.0)),
    "every chip estimated after a 100.0": ([1, 2], (100, 10, 50), {1: 100.0, 2: 100.0}, [1, 2], (1, 100.0)),
    "a tuple from the host": ((0.5, 1), (100, 10, 50), {0.5: 1.0, 1: 2.0}, [0.5, 1], (1, 2.0)),
    "chips of 0 or less are not estimated": ([0, -1, 0.0, 2], (100, 10, 50), {2: 3.0}, [2], (2, 3.0)),
}


@pytest.mark.parametrize("chips, money, percentages, estimated, result", SEARCHES.values(), ids=SEARCHES.keys())
def test_search(strategy, monkeypatch, capsys, chips, money, percentages, estimated, result):
    got, host, estimate = search(strategy, monkeypatch, chips, percentages, money)
    assert got == result and type(got) is tuple
    assert [call[0] for call in estimate.calls] == estimated
    assert host.calls == [("casino", "table", "EUR")]
    assert capsys.readouterr().out == SEARCH_LINE


def test_search_hands_over_the_objects_it_got(strategy, monkeypatch):
    chip, reserved = 1, object()
    money = (100.0, 10.0, 50.0)
    (got, percentage), _, estimate = search(strategy, monkeypatch, [2.0, chip], {2.0: 1.0, 1: 5.0}, money, reserved)
    assert got is chip and type(got) is int and percentage == 5.0
    assert all(call[1:4] == money and call[4] is reserved and call[5] is True for call in estimate.calls)


def test_admissibility_tests_in_order_by_truth(strategy, monkeypatch):
    log = []

    class Chip:
        def __init__(self, answers):
            self.answers = list(answers)

        def __le__(self, other):
            log.append(other)
            return self.answers.pop(0)

        def __gt__(self, other):
            log.append(("> 0", other))
            return 1

        __hash__ = object.__hash__

    first, second, third = Chip([1, "x", [0]]), Chip([1, 0]), Chip([""])
    money = (100, 10, 50)
    _, _, estimate = search(strategy, monkeypatch, [first, second, third], {first: 9.0}, money)
    assert [call[0] for call in estimate.calls] == [first]
    assert log == [10, 100, 50, ("> 0", 0), 10, 100, 10]


def test_a_chip_that_does_not_compare(strategy, monkeypatch):
    with pytest.raises(TypeError):
        search(strategy, monkeypatch, [1, None], {1: 5.0})


def test_empty_chips(strategy, monkeypatch, capsys):
    with pytest.raises(ValueError, match="empty"):
        _, host, _ = search(strategy, monkeypatch, [], {})
    assert capsys.readouterr().out == SEARCH_LINE


def test_chips_that_cannot_be_indexed(strategy, monkeypatch):
    host, estimate = Host(iter([1, 2])), Estimate({1: 1.0, 2: 2.0})
    monkeypatch.setattr(strategy, "Rovanta", host)
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Percentage", estimate)
    with pytest.raises(TypeError):
        strategy.Orv_Tandrel_Pim_Optimal_Base_Unit("c", "t", "EUR", 100, 10, 50, None)
    assert len(estimate.calls) == 2
    host.chips = 7
    with pytest.raises(TypeError):
        strategy.Orv_Tandrel_Pim_Optimal_Base_Unit("c", "t", "EUR", 100, 10, 50, None)
    assert len(estimate.calls) == 2


def test_host_looked_up_at_each_call(strategy, monkeypatch):
    monkeypatch.setattr(strategy, "Orv_Tandrel_Pim_Percentage", Estimate({1: 1.0, 2: 2.0}))
    for chips, chosen in (([1], 1), ([2, 1], 2)):
        monkeypatch.setattr(strategy, "Rovanta", Host(chips))
        assert strategy.Orv_Tandrel_Pim_Optimal_Base_Unit("c", "t", "EUR", 100, 10, 50, None)[0] == chosen
    monkeypatch.setattr(strategy, "Rovanta", object())
    with pytest.raises(AttributeError):
        strategy.Orv_Tandrel_Pim_Optimal_Base_Unit("c", "t", "EUR", 100, 10, 50, None)
    monkeypatch.delattr(strategy, "Rovanta")
    with pytest.raises(NameError, match=r"^name 'Rovanta' is not defined$"):
        strategy.Orv_Tandrel_Pim_Optimal_Base_Unit("c", "t", "EUR", 100, 10, 50, None)


def test_search_with_the_module_estimate(strategy, monkeypatch, capsys):
    chips = [0.5, 1, 5, 25]
    monkeypatch.setattr(strategy, "Rovanta", Host(chips))
    before = random.getstate()
    chip, percentage = strategy.Orv_Tandrel_Pim_Optimal_Base_Unit("c", "t", "EUR", 100, 10, 50, None)
    after = random.getstate()
    assert capsys.readouterr().out == SEARCH_LINE  # the estimates print nothing

    random.setstate(before)
    expected = [strategy.Orv_Tandrel_Pim_Percentage(c, 100, 10, 50, None, True) for c in chips[:3]] + [0.0]
    best = max(expected)
    assert (chip, percentage) == (chips[expected.index(best)], best) and random.getstate() == after
