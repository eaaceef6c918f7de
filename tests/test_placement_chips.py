"""Chip placement through the host: straight up on the 20 numbers, on corners,
and the host-optimised corner placement with its plan and "Old way" routes.
Reached through the first stakes of 1A sessions: level 1 "Agressive" is the
straight-up placement, level 2 adds the main corners; level 1 "Conservative"
is the optimised placement of the whole stake (20.0, 4.0 a corner)."""
import pytest

from recording_host import Const, ScriptExhausted, assert_events
from session_trace import A1, CONSERVATIVE, MAIN, NUMBERS, UNREAD, Road, opened, play, script

ROAD = Road(1000.0)


def first_stake(host):
    """The events of the first pass between its focus clicks and its graph
    refresh or result wait."""
    start = host.index("can_I_bet") + 4
    stop = start
    while host.trace[stop].name not in ("update_graph", "bet_time_closed"):
        stop += 1
    return host.trace[start:stop]


def second_point(host):
    """The graph point of the second pass (live stats on)."""
    return host.calls("update_graph")[2].args[2]


def expect_slice(actual, expected):
    assert_events(actual, expected)


class OneShotItems(dict):
    """A chip plan whose items() gives an iterator: walking one answer of
    items() for a second corner would find nothing."""

    def items(self):
        return iter(list(super().items()))


class Plan:
    """A chip plan that is no dict: items() answers `pairs` as they are."""

    def __init__(self, pairs):
        self.pairs = pairs

    def items(self):
        return self.pairs


def test_straight_up_with_two_chips_selects_them_again_for_every_number(strategy, make_host):
    host = make_host(**script(opened(UNREAD), answers={"find_best_combination": {0.4: 1, 0.2: 3}}))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD)
    expected = [ROAD.plan(1.0)]
    for n in NUMBERS[A1]:
        expected += [ROAD.select(0.4, 1000.0), ROAD.at_table("click_on_number", n), ROAD.select(0.2, 1000.0)]
        expected += [ROAD.at_table("click_on_number", n)] * 3
    expect_slice(first_stake(host), expected)


@pytest.mark.parametrize(
    "plan, error",
    [
        ({1.0: 1.5}, (TypeError, "'float' object cannot be interpreted as an integer")),
        (Plan([(1.0, 1, "x")]), (ValueError, r"too many values to unpack \(expected 2\)")),
        (Plan([(1.0,)]), (ValueError, r"not enough values to unpack \(expected 2, got 1\)")),
        (Plan([5]), (TypeError, "cannot unpack non-iterable int object")),
    ],
)
def test_malformed_chip_plans_end_the_session(strategy, make_host, plan, error):
    host = make_host(**script(opened(UNREAD), answers={"find_best_combination": plan}))
    kind, message = error
    with pytest.raises(kind, match=message):
        play(strategy, ROAD)
    assert "save_data" not in host.names()


@pytest.mark.parametrize(
    "plan, clicks",
    [({1.0: 0}, 0), ({1.0: -2}, 0), ({}, None)],
    ids=["count 0: selected, not clicked", "negative count: likewise", "empty plan: nothing"],
)
def test_degenerate_plans_still_deduct_the_stake(strategy, make_host, plan, clicks):
    host = make_host(**script(opened(UNREAD), opened(UNREAD), answers={"find_best_combination": plan}))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD, live=True)
    names = [e.name for e in first_stake(host)]
    assert names.count("click_on_number") == 0
    assert names.count("click_at_base_unit") == (0 if clicks is None else 20)
    assert second_point(host) == [1000.0, 980.0]


def test_corner_placement_asks_the_plan_again_for_every_corner(strategy, make_host):
    # Level 2: the main corners, plan of two chips of 0.5 walked afresh per
    # corner, 0.01 s after every click (the last included).
    host = make_host(**script(opened(0), opened(UNREAD),
                              answers={"find_best_combination": [{1.0: 1}, OneShotItems({0.5: 2})]}))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD)
    second = host.index("can_I_bet", host.index("result_check"))
    expected = ROAD.repeat(paced=True) + [ROAD.plan(1.0)]
    for n in MAIN[A1]:
        expected += [ROAD.select(0.5, 980.0)] + [ROAD.at_table("click_on_square", n), ("sleep", (0.01,))] * 2
    host.expect(expected, start=second + 4)


# ---------------------------------------------------------------------------
# The optimised placement (whole-stake form: T = 20.0, U = 4.0, 0.05 s).

def optimized_first_stake(make_host, strategy, casino="Roulette House", **answers):
    host = make_host(**script(opened(UNREAD), answers=answers))
    road = Road(1000.0, casino=casino)
    with pytest.raises(ScriptExhausted):
        play(strategy, road, mode=CONSERVATIVE)
    return host, road


def plan_route(road, steps):
    """Expected events of a host plan: (chip or None, presses) per step."""
    events = [road.optimize(20.0), road.optimize(20.0)]
    for chip, presses in steps:
        if chip is not None:
            events.append(road.select(chip, 1000.0))
            for n in MAIN[A1]:
                events += [road.at_table("click_on_square", n), ("sleep", (0.05,))]
        for _ in range(presses):
            events += [road.double_wait(), road.at_table("click_at_double", 1000.0, "v2.1")]
    return events


def test_old_way_route_places_each_chip_on_all_five_corners(strategy, make_host):
    host, road = optimized_first_stake(make_host, strategy, find_best_combination={2.0: 1, 1.0: 2})
    expected = [road.optimize(20.0), road.plan(4.0), road.select(2.0, 1000.0)]
    for n in MAIN[A1]:
        expected += [road.at_table("click_on_square", n), ("sleep", (0.05,))]
    expected.append(road.select(1.0, 1000.0))
    for n in MAIN[A1]:
        expected += [road.at_table("click_on_square", n), ("sleep", (0.05,))] * 2
    expect_slice(first_stake(host), expected)


def test_old_way_with_a_count_of_0_selects_once_and_clicks_nothing(strategy, make_host):
    host, road = optimized_first_stake(make_host, strategy, find_best_combination={4.0: 0})
    expect_slice(first_stake(host), [road.optimize(20.0), road.plan(4.0), road.select(4.0, 1000.0)])


@pytest.mark.parametrize(
    "casino, plan, steps",
    [
        ("Roulette House", ([1.0, 0, 5.0], [1, 2, 0]), [(1.0, 1), (None, 2), (5.0, 0)]),
        ("Stake_us", ([1.0, 0, 5.0], [1, 2, 0]), [(1.0, 1), (None, 2), (5.0, 0)]),
        ("Roulette House", Const([[2.0, 0.0], [0, 1]]), [(2.0, 0), (None, 1)]),  # a list pair; 0.0 counts as 0
        ("Roulette House", ([2.0], [-1]), [(2.0, 0)]),                      # negative: no press
        ("Roulette House", ([2.0], [1, 3, 3]), [(2.0, 1)]),                 # extra presses ignored
        ("Roulette House", ([], []), []),                                   # nothing at all
    ],
)
def test_plan_route(strategy, make_host, casino, plan, steps):
    host, road = optimized_first_stake(make_host, strategy, casino=casino, optimize_bet_placement=plan)
    expect_slice(first_stake(host), plan_route(road, steps))
    assert "find_best_combination" not in host.names()


def test_plan_route_stake_is_deducted_whatever_was_placed(strategy, make_host):
    host = make_host(**script(opened(UNREAD), opened(UNREAD), answers={"optimize_bet_placement": ([], [])}))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD, mode=CONSERVATIVE, live=True)
    assert second_point(host) == [1000.0, 980.0]


@pytest.mark.parametrize(
    "answers, error, clicked",
    [
        (["a plan", "Old way"], (ValueError, r"too many values to unpack \(expected 2\)"), 0),
        ([([1.0, 2.0], [0])] * 2, (IndexError, "list index out of range"), 10),
    ],
    ids=["second answer not a pair: fails before any click", "doubles shorter than bets"],
)
def test_malformed_plans_end_the_session(strategy, make_host, answers, error, clicked):
    host = make_host(**script(opened(UNREAD), answers={"optimize_bet_placement": answers}))
    kind, message = error
    with pytest.raises(kind, match=message):
        play(strategy, ROAD, mode=CONSERVATIVE)
    assert host.names().count("click_on_square") == clicked
    assert "save_data" not in host.names()


# Counts beyond the machine word: `for _ in range(count)` goes on as the
# interpreter's loop would.  The host stops the session after three clicks or
# presses; no OverflowError comes first.  Cases: a straight-up chip count, a
# corner chip count on the "Old way" route, and a plan's double presses.
HUGE_COUNTS = [2 ** 63, 2 ** 64 - 1, 2 ** 64 + 1, 10 ** 30]


@pytest.mark.parametrize("count", HUGE_COUNTS)
@pytest.mark.parametrize(
    "mode, answers, clicked",
    [
        (None, lambda n: {"find_best_combination": {1.0: n}}, "click_on_number"),
        (CONSERVATIVE, lambda n: {"find_best_combination": {4.0: n}}, "click_on_square"),
        (CONSERVATIVE, lambda n: {"optimize_bet_placement": ([0], [n])}, "click_at_double"),
    ],
    ids=["straight-up chips", "old-way corner chips", "double presses"],
)
def test_counts_beyond_sys_maxsize_are_iterated(strategy, make_host, count, mode, answers, clicked):
    host = make_host(**script(opened(UNREAD), answers={clicked: [None] * 3, **answers(count)}))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD, **({"mode": mode} if mode else {}))
    assert host.names().count(clicked) == 4  # three answered, the fourth stopped the session
    assert host.trace[-1].name == clicked
