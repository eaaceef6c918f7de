"""The number set of "Orv Tandrel Pim F.T.W.": chosen once from the table's
latest results (inside the open window in mode "Agressive", before the
opening test in mode "Conservative"), swapped after a loss on the outer
column it leaves uncovered, and the passes that come before any set is
chosen.  Base unit 1.0, initial balance 1000.0, the host's default "Old way"
placements."""
import pytest

from ftw_trace import HISTORY, ON_1A, UNDECIDED, FtwPasses, FtwRoad, lose_levels_1_to_3, start
from recording_host import assert_events
from session_trace import (A1, AGRESSIVE, B1, CONSERVATIVE, NO_REOPEN, UNREAD, closed, opened, play,
                           play_until_exhausted, script)

MODES = [AGRESSIVE, CONSERVATIVE]


def session(strategy, road, mode, **options):
    play_until_exhausted(strategy, road, mode=mode, live=True, **options)


def level_1(road, balance=1000.0):
    """A level-1 stake placed afresh: 20 units, 4 on each main corner."""
    return road.old_way(20.0, 4.0, balance)


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("history, calls, numbers", [
    pytest.param([5, 0, 18, 4], 3, B1, id="5, 0, 18: 18 decides after three calls"),
    pytest.param([31, 6], 1, A1, id="31: one call"),
    pytest.param([6, 4], 1, B1, id="6 then 4: the latest decides"),
    pytest.param([8, 36, 1, 28, 9], 4, A1, id="column 2 and the end rows are passed over"),
    pytest.param(UNDECIDED[:12] + [30, 4], 13, B1, id="the 13th result decides"),
])
def test_scan_chooses_the_set_of_the_latest_outer_column_result(strategy, make_host, mode, history, calls,
                                                                 numbers):
    host = make_host(history=history, **script(opened(UNREAD)))
    road = FtwRoad(numbers=numbers)
    session(strategy, road, mode)
    p = FtwPasses(road, mode)
    p.opened(1000.0, level_1(road), 20.0, read=UNREAD, scan=calls)
    end = host.expect(p.events, start=start(road, mode))
    # The set is chosen: the next pass has no scan before its opening test.
    assert_events(host.trace[end:], [road.at_table("can_I_bet")])


@pytest.mark.parametrize("mode", MODES)
def test_scan_that_finds_nothing_runs_again_on_the_next_pass(strategy, make_host, mode):
    # Thirteen results without a column-1 or column-3 number of rows 2 to 11;
    # the 14th (4) is never asked for.  No stake, the graph shows the start
    # stake, and the scan asks for the 13 latest results again next pass.
    host = make_host(history=UNDECIDED + [4], **script(opened(UNREAD), opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road, mode)
    p = FtwPasses(road, mode)
    p.unset(1000.0, 20.0, read=UNREAD, scan=13)
    p.unset(1000.0, 20.0, read=UNREAD, scan=13)
    host.expect(p.events, start=start(road, mode))
    assert max(e.args[2] for e in host.calls("result_check")) == 13


def undecided_then_read(road, p):
    # The pass before any set reads 31: spin raised, nothing settled (still
    # level 1, no loss); the next scan finds 31 with its first call.
    p.unset(1000.0, 20.0, scan=13)
    p.opened(1000.0, level_1(road), 20.0, read=UNREAD, scan=1)


def agressive_closed_first(road, p):
    # The closed first window has no scan in "Agressive"; its result is read
    # but not settled: a 0 takes no loss step, a 5 (in both sets) is not
    # credited and leaves no level-1 repeat.  The next scan passes over that
    # result and finds 31.
    p.closed()
    p.opened(1000.0, level_1(road), 20.0, read=UNREAD, scan=2)


def conservative_closed_first(road, p):
    # "Conservative" scans before the opening test, so also in a closed pass.
    p.closed(scan=13)
    p.opened(1000.0, level_1(road), 20.0, read=UNREAD, scan=1)


def conservative_closed_twice(road, p):
    # Two closed passes read 0 and 2: each later scan still asks for 13 results only.
    p.closed(scan=13)
    p.closed(scan=13)
    p.closed(read=UNREAD, scan=13)


@pytest.mark.parametrize("mode, history, passes, expected", [
    (AGRESSIVE, UNDECIDED, [opened(31), opened(UNREAD)], undecided_then_read),
    (CONSERVATIVE, UNDECIDED, [opened(31), opened(UNREAD)], undecided_then_read),
    (AGRESSIVE, ON_1A, [closed(0), opened(UNREAD)], agressive_closed_first),
    (AGRESSIVE, ON_1A, [closed(5), opened(UNREAD)], agressive_closed_first),
    (CONSERVATIVE, UNDECIDED, [closed(31), opened(UNREAD)], conservative_closed_first),
    (CONSERVATIVE, UNDECIDED, [closed(0), closed(2), closed(UNREAD)], conservative_closed_twice),
])
def test_passes_before_a_set_is_chosen(strategy, make_host, mode, history, passes, expected):
    host = make_host(history=history, **script(*passes))
    road = FtwRoad()
    session(strategy, road, mode)
    p = FtwPasses(road, mode)
    expected(road, p)
    host.expect(p.events, start=start(road, mode))


AFRESH, REPEAT, WON = "afresh", "repeat", "won"


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("numbers, result, after, next_stake", [
    # a loss on the outer column the set leaves uncovered: swapped, placed afresh
    (A1, 9, B1, AFRESH), (A1, 33, B1, AFRESH), (B1, 4, A1, AFRESH), (B1, 31, A1, AFRESH),
    # a loss on zero or the end rows: the set stays, the 20 units are repeated
    *[(A1, miss, A1, REPEAT) for miss in (0, 1, 2, 3, 34, 35, 36)],
    (B1, 0, B1, REPEAT), (B1, 36, B1, REPEAT),
    # a win (outer column or column 2): the set stays, the level-1 stake is repeated
    (A1, 4, A1, WON), (A1, 5, A1, WON), (B1, 5, B1, WON), (B1, 33, B1, WON),
])
def test_set_after_a_level_1_spin(strategy, make_host, mode, numbers, result, after, next_stake):
    host = make_host(history=HISTORY[numbers], **script(opened(result), opened(UNREAD)))
    road = FtwRoad(numbers=numbers)
    session(strategy, road, mode)
    p = FtwPasses(road, mode)
    p.opened(1000.0, level_1(road), 20.0, scan=1)
    road.on(after)
    if next_stake == AFRESH:  # level 2: 25 units, 5 on each main corner of the new set
        p.opened(980.0, road.old_way(25.0, 5.0, 980.0), 25.0, read=UNREAD)
    elif next_stake == REPEAT:  # level 2: the 20 units repeated, one unit more on each main corner
        p.opened(980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0, read=UNREAD)
    else:  # 980 + 36
        p.opened(1016.0, road.repeat(), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road, mode))


@pytest.mark.parametrize("mode", MODES)
def test_exchange_describes_the_last_settled_spin(strategy, make_host, mode):
    # Lost on 9 at level 1: on numbers_1B with exchange.  The level-2 stake
    # is placed afresh in each pass until one is settled (unread, then the
    # next window not open); the loss on 0 then clears exchange, and level 3
    # repeats the 25 units and adds the middle corners (the deficit of 95 is
    # beyond any drawdown stake).  Swaps never run the scan again.
    host = make_host(history=ON_1A, **script(opened(9), opened(UNREAD), opened(NO_REOPEN), opened(0),
                                             opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road, mode)
    p = FtwPasses(road, mode)
    p.opened(1000.0, level_1(road), 20.0, scan=1)
    road.on(B1)
    p.opened(980.0, road.old_way(25.0, 5.0, 980.0), 25.0, read=UNREAD)
    p.opened(955.0, road.old_way(25.0, 5.0, 955.0), 25.0, read=NO_REOPEN)
    p.opened(930.0, road.old_way(25.0, 5.0, 930.0), 25.0)
    p.opened(905.0, road.repeat(paced=True) + road.middle_corners(1.0, 905.0), 29.0, read=UNREAD)
    host.expect(p.events, start=start(road, mode))
    assert len(host.calls("result_check")) == 1 + 2  # the scan, then the two results read


@pytest.mark.parametrize("mode", MODES)
def test_sets_swap_back_and_forth(strategy, make_host, mode):
    # numbers_1A, lost on 30: numbers_1B; lost there on 7: numbers_1A again.
    host = make_host(history=ON_1A, **script(opened(30), opened(7), opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road, mode)
    p = FtwPasses(road, mode)
    p.opened(1000.0, level_1(road), 20.0, scan=1)
    p.opened(980.0, road.on(B1).old_way(25.0, 5.0, 980.0), 25.0)
    # level 3 with exchange, 29 units: 25 on the main corners, one on each middle corner
    p.opened(955.0, road.on(A1).old_way(25.0, 5.0, 955.0) + road.middle_corners(1.0, 955.0), 29.0, read=UNREAD)
    host.expect(p.events, start=start(road, mode))


@pytest.mark.parametrize("mode, main_corners", [
    pytest.param(AGRESSIVE, (3.25, 0.65), id="Agressive: 25/29 of the stake"),
    pytest.param(CONSERVATIVE, (3.15, 0.63), id="Conservative: 25 base units of the unrounded base_unit"),
])
def test_level_3_after_a_set_change_with_a_rounded_unit(strategy, make_host, mode, main_corners):
    # base_unit 0.126, u = 0.13, lost at level 2 on 9: 29 * u = 3.77 is
    # staked (in mode "Conservative" the deficit 5.85 is above round(7 *
    # 0.126, 2) = 0.88: no drawdown stake) and placed afresh: the main corners
    # get the mode's share, the middle corners u.
    host = make_host(history=ON_1A, **script(opened(0), opened(9), opened(UNREAD)))
    road = FtwRoad(100.0)
    session(strategy, road, mode, base_unit=0.126)
    p = FtwPasses(road, mode)
    p.opened(100.0, road.old_way(2.6, 0.52, 100.0), 2.6, scan=1)
    p.opened(97.4, road.repeat(paced=True) + road.main_corners(0.13, 97.4), 3.25)
    road.on(B1)
    total, share = main_corners
    p.opened(94.15, road.old_way(total, share, 94.15) + road.middle_corners(0.13, 94.15), 3.77, read=UNREAD)
    host.expect(p.events, start=start(road, mode))


def lost_again_on_the_new_set(road, p):
    # Lost there on 4: numbers_1A, 232 afresh (200, 8.0 each middle corner).
    # An inner win on 19 credits 54/29 of 232 = 432.0: 952, below 1000, so
    # the 232 is repeated without doubling and clears exchange; its loss on 0
    # doubles to 464.
    road.on(A1)
    p.opened(752.0, road.old_way(200.0, 40.0, 752.0) + road.middle_corners(8.0, 752.0), 232.0)
    p.opened(952.0, road.repeat(), 232.0)
    p.opened(720.0, road.repeat_and_double(), 464.0, read=UNREAD)


@pytest.mark.parametrize("mode, later_results, later_passes", [
    pytest.param(AGRESSIVE, [4, 19, 0], lost_again_on_the_new_set, id="Agressive, and after"),
    pytest.param(CONSERVATIVE, [], None, id="Conservative: deficit 132, -116 + 208.8 not above it, no re-base"),
])
def test_loss_on_the_uncovered_column_at_level_4(strategy, make_host, mode, later_results, later_passes):
    # The 58 of level 4 lost on 9: numbers_1B, 116 placed afresh as the
    # 29-unit layout (in mode "Conservative" middle_coin comes from the
    # level-1 stake): 100 on the main corners, 4.0 on each middle corner.
    host = make_host(history=ON_1A, **script(*[opened(r) for r in [0, 0, 0, 9, *later_results]], opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road, mode)
    p = FtwPasses(road, mode)
    lose_levels_1_to_3(road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    road.on(B1)
    p.opened(868.0, road.old_way(100.0, 20.0, 868.0) + road.middle_corners(4.0, 868.0), 116.0,
             read=True if later_passes else UNREAD)
    if later_passes:
        later_passes(road, p)
    host.expect(p.events, start=start(road, mode))


@pytest.mark.parametrize("mode, line", [(AGRESSIVE, []), (CONSERVATIVE, ["You are in conservative mode"])])
def test_dispatch_to_the_two_loops(strategy, make_host, mode, line):
    # The conservative line comes once, before the first pass.
    host = make_host(history=ON_1A, **script(opened(0), opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road, mode)
    p = FtwPasses(road, mode)
    p.opened(1000.0, level_1(road), 20.0, scan=1)
    p.opened(980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0, read=UNREAD)
    host.expect(road.start_up(live=True) + [("print", (text,)) for text in line] + p.events)
    assert len(host.calls("print")) == len(line)


@pytest.mark.parametrize("mode", ["agressive", "Conservative ", None, "Normal"])
def test_other_modes_go_to_the_session_end(strategy, make_host, mode):
    # No loop: no scan, no stake, no conservative line.
    host = make_host(history=ON_1A)
    road = FtwRoad(100.0)
    play(strategy, road, mode=mode, goal=10.0)
    end = host.expect(road.start_up() + road.end(spins=[0], balances=[100.0], balance=100.0, label="Tied",
                                                 base_unit=1.0, goal=10.0))
    assert end == len(host.trace)
