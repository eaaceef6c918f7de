"""The "Orv Tandrel Pim F.T.W." ladder in mode "Agressive": corners only, 20,
25 and 29 units, then doubled; after a set change the stake is placed afresh
on the new set's corners; the 29-unit stop test everywhere; level-4 wins
paid 54/29 or 45/29 of the stake.  Base unit 1.0, initial balance 1000.0,
the host's default "Old way" placements."""
import pytest

import ftw_trace
from ftw_trace import HISTORY, ON_1A, FtwPasses, FtwRoad, lose_levels_1_to_3
from session_trace import A1, AGRESSIVE, B1, NUMBERS, UNREAD, closed, opened, play, play_until_exhausted, script, stop


def start(road):
    return ftw_trace.start(road, AGRESSIVE)


def session(strategy, road, **options):
    play_until_exhausted(strategy, road, mode=AGRESSIVE, live=True, **options)


def passes(road):
    return FtwPasses(road, AGRESSIVE)


@pytest.mark.parametrize("numbers", [A1, B1])
def test_losses_off_the_outer_columns_double_until_the_corner_maximum(strategy, make_host, numbers):
    # max_corner 20.0: the 29-unit test puts 5/29 of the stake on a corner:
    # 3.45, 4.31, 5.0, 10.0, 20.0 (equal: placed), then 40.0 for 232: refused.
    host = make_host(history=HISTORY[numbers],
                     **script(opened(0), opened(36), opened(2), opened(35), opened(1), stop(),
                              answers={"max_bets": [[100, 0, 0, 20.0]]}))
    road = FtwRoad(numbers=numbers)
    play(strategy, road, mode=AGRESSIVE, live=True)
    p = passes(road)
    lose_levels_1_to_3(road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(868.0, road.repeat_and_double(), 116.0)
    p.stopped(752.0)
    spins, balances = p.end_point(752.0)
    end = host.expect(p.events + road.end(spins=spins, balances=balances, balance=752.0, label="Lost",
                                          base_unit=1.0, goal=10000.0, bet=232.0, live=True), start=start(road))
    assert end == len(host.trace)


def test_stop_test_at_level_1_uses_the_29_unit_share(strategy, make_host):
    # 20 units on five corners put 4 on each, but the test compares 5/29 of
    # the stake, 3.45, with max_corner 3.45: placed; level 2 (4.31): refused.
    host = make_host(history=ON_1A, **script(opened(0), stop(), answers={"max_bets": [[100, 0, 0, 3.45]]}))
    road = FtwRoad()
    play(strategy, road, mode=AGRESSIVE, live=True)
    p = passes(road)
    p.opened(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0, scan=1)
    p.stopped(980.0)
    spins, balances = p.end_point(980.0)
    host.expect(p.events + road.end(spins=spins, balances=balances, balance=980.0, label="Lost", base_unit=1.0,
                                    goal=10000.0, bet=25.0, live=True), start=start(road))


def test_level_1_wins_are_repeated_by_the_host(strategy, make_host):
    host = make_host(history=ON_1A, **script(opened(5), opened(32), opened(0), opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road)
    p = passes(road)
    p.opened(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0, scan=1)
    p.opened(1016.0, road.repeat(), 20.0)
    p.opened(1032.0, road.repeat(), 20.0)
    p.opened(1012.0, road.repeat(paced=True) + road.main_corners(1.0, 1012.0), 25.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_level_3_wins_below_last_balance_repeat_the_29_units(strategy, make_host):
    # 926 + 54 (inner 19) = 980 and 951 + 45 (edge 4) = 996 stay below 1000:
    # level 3 again, the 29 units repeated as they lie; 967 + 54 (inner 20)
    # restores the balance: level 1, placed afresh.
    host = make_host(history=ON_1A, **script(opened(0), opened(0), opened(19), opened(4), opened(20),
                                             opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road)
    p = passes(road)
    lose_levels_1_to_3(road, p)
    p.opened(980.0, road.repeat(paced=True), 29.0)
    p.opened(996.0, road.repeat(paced=True), 29.0)
    p.opened(1021.0, road.old_way(20.0, 4.0, 1021.0), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))


@pytest.mark.parametrize("numbers, position, credit", [
    (A1, 0, 90.0), (A1, 1, 90.0), (A1, 2, 108.0), (A1, 3, 108.0), (A1, -2, 90.0), (A1, -1, 90.0),
    (B1, 0, 90.0), (B1, 2, 108.0), (B1, 17, 108.0), (B1, -1, 90.0),
])
def test_level_4_win_credits_by_position_then_repeats_without_doubling(strategy, make_host, numbers, position,
                                                                       credit):
    # A win on the 58 units: 45/29 of it (90.0) on the items 0, 1, -2, -1
    # of the set, 54/29 (108.0) on any other.  Below 1000 either way: the
    # same 58 repeated, and the next loss doubles again.
    win = NUMBERS[numbers][position]
    host = make_host(history=HISTORY[numbers], **script(opened(0), opened(0), opened(0), opened(win), opened(0),
                                                        opened(UNREAD)))
    road = FtwRoad(numbers=numbers)
    session(strategy, road)
    p = passes(road)
    lose_levels_1_to_3(road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(868.0 + credit, road.repeat(), 58.0)
    p.opened(810.0 + credit, road.repeat_and_double(), 116.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_level_4_win_restoring_the_balance_ends_the_cycle(strategy, make_host):
    # Levels 2 and 3 lost in closed windows, where nothing was staked: level 4
    # doubles the last stake set, 20, to 40.0; an inner win credits 54/29 of
    # it, 74.48: 1014.48 restores the balance, level 1 placed afresh.
    host = make_host(history=ON_1A, **script(opened(0), closed(0), closed(0), opened(19), opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road)
    p = passes(road)
    p.opened(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0, scan=1)
    p.closed().closed()
    p.opened(980.0, road.repeat_and_double(), 40.0)
    p.opened(1014.48, road.old_way(20.0, 4.0, 1014.48), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))


@pytest.mark.parametrize("losses_before, balance, placement, bet", [
    pytest.param(0, 980.0, lambda road: road.old_way(25.0, 5.0, 980.0), 25.0,
                 id="level 2: 5 on each main corner"),
    pytest.param(1, 955.0, lambda road: road.old_way(25.0, 5.0, 955.0) + road.middle_corners(1.0, 955.0), 29.0,
                 id="level 3: 25/29 on the main corners, one unit on each middle corner"),
    pytest.param(2, 926.0, lambda road: road.old_way(50.0, 10.0, 926.0) + road.middle_corners(2.0, 926.0), 58.0,
                 id="level 4: 50 on the main corners, 2.0 on each middle corner"),
    pytest.param(3, 868.0, lambda road: road.old_way(100.0, 20.0, 868.0) + road.middle_corners(4.0, 868.0),
                 116.0, id="level 5: 100 on the main corners, 4.0 on each middle corner"),
])
def test_stake_after_a_set_change_is_placed_afresh(strategy, make_host, losses_before, balance, placement, bet):
    # Lost on 0 as many times, then on 9 (column 3): numbers_1B, exchange;
    # the next stake goes on the corners of numbers_1B without a repeat.
    host = make_host(history=ON_1A, **script(*[opened(0)] * losses_before, opened(9), opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road)
    ladder = [(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0),
              (980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0),
              (955.0, road.repeat(paced=True) + road.middle_corners(1.0, 955.0), 29.0),
              (926.0, road.repeat_and_double(), 58.0)]
    p = passes(road)
    for i, (before, stake, amount) in enumerate(ladder[:losses_before + 1]):
        p.opened(before, stake, amount, scan=1 if i == 0 else 0)
    road.on(B1)
    p.opened(balance, placement(road), bet, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_stop_test_of_a_stake_placed_afresh(strategy, make_host):
    # max_corner 10.0: the 58 after a set change tests 10.0 (placed); after
    # another change the 116 tests 20.0: refused, the session ends.
    host = make_host(history=ON_1A, **script(opened(0), opened(0), opened(9), opened(4), stop(),
                                             answers={"max_bets": [[100, 0, 0, 10.0]]}))
    road = FtwRoad()
    play(strategy, road, mode=AGRESSIVE, live=True)
    p = passes(road)
    lose_levels_1_to_3(road, p)
    road.on(B1)
    p.opened(926.0, road.old_way(50.0, 10.0, 926.0) + road.middle_corners(2.0, 926.0), 58.0)
    p.stopped(868.0)
    spins, balances = p.end_point(868.0)
    host.expect(p.events + road.end(spins=spins, balances=balances, balance=868.0, label="Lost", base_unit=1.0,
                                    goal=10000.0, bet=116.0, live=True), start=start(road))
