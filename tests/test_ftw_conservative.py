"""The "Orv Tandrel Pim F.T.W." ladder in mode "Conservative": the corner
ladder of mode "Agressive" with drawdown stakes at level 3, the conservative
check after every settled spin, the five-corner re-base without a set change
and the 29-unit re-base with one, and `middle_coin` choosing the level-4
payouts and the layout of a stake placed afresh.  Base unit 1.0, initial
balance 1000.0, the host's default "Old way" placements."""
import pytest

from ftw_trace import ON_1A, FtwPasses, FtwRoad
from session_trace import A1, B1, CONSERVATIVE, UNREAD, closed, opened, play, play_until_exhausted, script, stop


def start(road):
    return len(road.start_up(live=True)) + 1  # and the conservative line


def session(strategy, road, **options):
    play_until_exhausted(strategy, road, mode=CONSERVATIVE, live=True, **options)


def passes(road):
    return FtwPasses(road, CONSERVATIVE)


def lose_levels_1_to_3(road, p, balance=1000.0):
    """20, 25 and 29 units lost off the outer columns; the deficit at level 3
    (45 or more) is beyond any drawdown stake."""
    p.opened(balance, road.old_way(20.0, 4.0, balance), 20.0, scan=1)
    p.opened(balance - 20, road.repeat(paced=True) + road.main_corners(1.0, balance - 20), 25.0)
    p.opened(balance - 45, road.repeat(paced=True) + road.middle_corners(1.0, balance - 45), 29.0)


def ended(road, p, balance, bet, label="Lost"):
    spins, balances = p.end_point(balance)
    return p.events + road.end(spins=spins, balances=balances, balance=balance, label=label, base_unit=1.0,
                               goal=10000.0, bet=bet, live=True)


@pytest.mark.parametrize("second_loss, numbers, twenty_nine", [
    pytest.param(0, A1, lambda road: road.repeat(paced=True) + road.middle_corners(1.0, 985.0),
                 id="no set change: the 29-unit arm repeats and adds the middle corners"),
    pytest.param(9, B1, lambda road: road.old_way(25.0, 5.0, 985.0) + road.middle_corners(1.0, 985.0),
                 id="set changed: the 29-unit arm places 25 base units and the middle corners afresh"),
])
def test_drawdown_stakes_at_level_3_by_deficit(strategy, make_host, second_loss, numbers, twenty_nine):
    # Levels 1 and 2 lost in closed windows (the scan runs there too): level
    # 3 with no deficit stakes 5 base units (1.0 per main corner); unread, it
    # leaves a deficit of 5: 10 base units (2.0 per main corner, optimised);
    # unread again, 15: the 29-unit arm.
    host = make_host(history=ON_1A, **script(closed(0), closed(second_loss), *[opened(UNREAD)] * 3))
    road = FtwRoad()
    session(strategy, road)
    p = passes(road)
    p.closed(scan=1).closed()
    road.on(numbers)
    p.opened(1000.0, road.main_corners(1.0, 1000.0), 5.0, read=UNREAD)
    p.opened(995.0, road.old_way(10.0, 2.0, 995.0), 10.0, read=UNREAD)
    p.opened(985.0, twenty_nine(road), 29.0, read=UNREAD)
    host.expect(p.events, start=start(road))


@pytest.mark.parametrize("second_loss, numbers", [(0, A1), (9, B1)])
def test_drawdown_stakes_have_no_stop_test(strategy, make_host, second_loss, numbers):
    # max_corner 1.5: 1.0 and 2.0 per main corner are placed untested; the
    # 29 units (5/29 of them: 5.0) are refused.
    host = make_host(history=ON_1A, **script(closed(0), closed(second_loss), opened(UNREAD), opened(UNREAD), stop(),
                                             answers={"max_bets": [[100, 0, 0, 1.5]]}))
    road = FtwRoad()
    play(strategy, road, mode=CONSERVATIVE, live=True)
    p = passes(road)
    p.closed(scan=1).closed()
    road.on(numbers)
    p.opened(1000.0, road.main_corners(1.0, 1000.0), 5.0, read=UNREAD)
    p.opened(995.0, road.old_way(10.0, 2.0, 995.0), 10.0, read=UNREAD)
    p.stopped(985.0)
    end = host.expect(ended(road, p, 985.0, 29.0), start=start(road))
    assert end == len(host.trace)


def test_deficit_of_4_units_after_level_3_wins(strategy, make_host):
    # An edge win at level 3 (926 + 45, deficit 29) repeats the 29 units; an
    # inner win (942 + 54) leaves exactly 4: the 5-unit stake, 1.0 per main
    # corner; its win is credited by the level, 54 units: 1045, level 1.
    host = make_host(history=ON_1A, **script(opened(0), opened(0), opened(4), opened(19), opened(19),
                                             opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road)
    p = passes(road)
    lose_levels_1_to_3(road, p)
    p.opened(971.0, road.repeat(paced=True), 29.0)
    p.opened(996.0, road.main_corners(1.0, 996.0), 5.0)
    p.opened(1045.0, road.old_way(20.0, 4.0, 1045.0), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_level_3_after_a_set_change_places_25_base_units(strategy, make_host):
    # base_unit 0.126 (u = 0.13), lost at level 2 on 9: the deficit 5.85 is
    # above round(7 * 0.126, 2) = 0.88, so 29 * u = 3.77 is staked, but the
    # main corners get 25 base units of the unrounded base_unit (3.15, 0.63
    # each) and the middle corners u.
    host = make_host(history=ON_1A, **script(opened(0), opened(9), opened(UNREAD)))
    road = FtwRoad(100.0)
    session(strategy, road, base_unit=0.126)
    p = passes(road)
    p.opened(100.0, road.old_way(2.6, 0.52, 100.0), 2.6, scan=1)
    p.opened(97.4, road.repeat(paced=True) + road.main_corners(0.13, 97.4), 3.25)
    road.on(B1)
    p.opened(94.15, road.old_way(3.15, 0.63, 94.15) + road.middle_corners(0.13, 94.15), 3.77, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_loss_on_the_uncovered_column_at_level_4(strategy, make_host):
    # The 58 of level 4 lost on 9: deficit 132, and -116 + 208.8 is not above
    # it (no re-base); numbers_1B, 116 placed afresh as the 29-unit layout
    # (middle_coin from the level-1 stake): 100 on the main corners, 4.0 on
    # each middle corner.
    host = make_host(history=ON_1A, **script(opened(0), opened(0), opened(0), opened(9), opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road)
    p = passes(road)
    lose_levels_1_to_3(road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    road.on(B1)
    p.opened(868.0, road.old_way(100.0, 20.0, 868.0) + road.middle_corners(4.0, 868.0), 116.0, read=UNREAD)
    host.expect(p.events, start=start(road))


# After the five-corner re-base: 58 at level 4 wins on 19 (+108.0, deficit
# 24, and -58 + 104.4 > 24 sets the mode); re-based to 30.0, 6.0 on each main
# corner (five-corner stop test 6.0).  Then the re-based stake's result:
def lost_on_0_doubled(road, p):
    # deficit 54, -60 + 108.0 not above it: the five corners repeated and
    # doubled to 60, under the 29-unit test round(5 * 60 / 29, 2) = 10.34.
    p.opened(946.0, road.repeat_and_double(), 60.0, read=UNREAD)


def lost_on_9_afresh(road, p):
    # numbers_1B and middle_coin false: 60 afresh on the five main corners
    # only, under the five-corner test 60 / 5.0 = 12.0.
    road.on(B1)
    p.opened(946.0, road.old_way(60.0, 12.0, 946.0), 60.0, read=UNREAD)


def refused_60(road, p):
    p.stopped(946.0)


def won_on_19(road, p):
    # paid 1.8 times 30 (middle_coin false): 1000.0, level 1 placed afresh.
    p.opened(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0, read=UNREAD)


@pytest.mark.parametrize("result, max_corner, expected", [
    pytest.param(0, 11.0, lost_on_0_doubled, id="lost on 0, 10.34 <= 11.0: doubled"),
    pytest.param(0, 10.0, refused_60, id="lost on 0, 10.34 > 10.0: refused"),
    pytest.param(9, 12.0, lost_on_9_afresh, id="lost on 9, 12.0 <= 12.0: placed afresh"),
    pytest.param(9, 11.0, refused_60, id="lost on 9, 12.0 > 11.0: refused"),
    pytest.param(19, 10.0, won_on_19, id="won on 19: the cycle ends"),
])
def test_after_a_five_corner_rebase(strategy, make_host, result, max_corner, expected):
    refused = expected is refused_60
    host = make_host(history=ON_1A, **script(opened(0), opened(0), opened(0), opened(19), opened(result),
                                             stop() if refused else opened(UNREAD),
                                             answers={"max_bets": [[100, 0, 0, max_corner]]}))
    road = FtwRoad()
    if refused:
        play(strategy, road, mode=CONSERVATIVE, live=True)
    else:
        session(strategy, road)
    p = passes(road)
    lose_levels_1_to_3(road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(976.0, road.old_way(30.0, 6.0, 976.0), 30.0)
    expected(road, p)
    if refused:
        end = host.expect(ended(road, p, 946.0, 60.0), start=start(road))
        assert end == len(host.trace)
    else:
        host.expect(p.events, start=start(road))


def test_rebase_with_exchange_set(strategy, make_host):
    # Edge wins at level 3 leave deficits of 29 and 13; the repeated 29 loses
    # on 9: deficit 42 at level 4, -58 + 104.4 above it sets the mode, and
    # numbers_1B with exchange.  29-unit re-base: 42 -> 44, new_base_unit
    # 2.75, stake 79.75 (stop test 13.75): 68.75 on the main corners (13.75
    # each), 2.75 on each middle corner.  An edge win on 33 pays 45/29 of it,
    # 123.75 (middle_coin still true): 1002.0, level 1 on numbers_1B.
    host = make_host(history=ON_1A, **script(opened(0), opened(0), opened(4), opened(4), opened(9), opened(33),
                                             opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road)
    p = passes(road)
    lose_levels_1_to_3(road, p)
    p.opened(971.0, road.repeat(paced=True), 29.0)
    p.opened(987.0, road.repeat(paced=True), 29.0)
    road.on(B1)
    p.opened(958.0, road.old_way(68.75, 13.75, 958.0) + road.middle_corners(2.75, 958.0), 79.75)
    p.opened(1002.0, road.old_way(20.0, 4.0, 1002.0), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_level_1_repeat_sets_middle_coin(strategy, make_host):
    # The re-based 30 (middle_coin false) wins on 19: 1.8 * 30 = 54.0, 1000,
    # level 1.  A level-1 win settled in a closed window (1036) makes the
    # next level-1 stake the host's repeat, the only level-1 stake before
    # level 4: it sets middle_coin again, so the level-4 edge win on 4 pays
    # 45/29 of 58, 90.0 (not 1.8 * 58): 994, deficit 42, re-based to 44,
    # 11.0 per main corner.
    host = make_host(history=ON_1A, **script(opened(0), opened(0), opened(0), opened(19), opened(19), closed(5),
                                             opened(0), opened(0), opened(0), opened(4), opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road)
    p = passes(road)
    lose_levels_1_to_3(road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(976.0, road.old_way(30.0, 6.0, 976.0), 30.0)
    p.closed()
    p.opened(1036.0, road.repeat(), 20.0)
    p.opened(1016.0, road.repeat(paced=True) + road.main_corners(1.0, 1016.0), 25.0)
    p.opened(991.0, road.repeat(paced=True) + road.middle_corners(1.0, 991.0), 29.0)
    p.opened(962.0, road.repeat_and_double(), 58.0)
    p.opened(994.0, road.old_way(55.0, 11.0, 994.0), 55.0, read=UNREAD)
    host.expect(p.events, start=start(road))


@pytest.mark.parametrize("win, balance", [(19, 1037.24), (4, 1031.03)])
def test_level_4_win_before_any_level_1_stake(strategy, make_host, win, balance):
    # The scan runs in closed windows too, so a set is chosen and three
    # losses settle without any stake: the level-4 win reads middle_coin
    # before a level-1 stake set it.  It starts true, so the start stake
    # round(20 * 1.0, 2) is paid 54/29 (inner 19) or 45/29 (edge 4) of it,
    # which restores the balance: level 1, placed afresh.
    host = make_host(history=ON_1A, **script(closed(0), closed(0), closed(0), closed(win), opened(UNREAD)))
    road = FtwRoad()
    session(strategy, road)
    p = passes(road)
    p.closed(scan=1).closed().closed().closed()
    p.opened(balance, road.old_way(20.0, 4.0, balance), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))
