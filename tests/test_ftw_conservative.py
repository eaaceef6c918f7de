"""The "Orv Tandrel Pim F.T.W." ladder in mode "Conservative": the corner
ladder of mode "Agressive" with drawdown stakes at level 3, the conservative
check after every settled spin, the five-corner re-base without a set change
and the 29-unit re-base with one, and `middle_coin` choosing the level-4
payouts and the layout of a stake placed afresh.  Base unit 1.0, initial
balance 1000.0, the host's default "Old way" placements.  What the 1A/1B
ladder plays alike is in test_conservative_ladders.py."""
import pytest

import ftw_trace
from ftw_trace import ON_1A, FtwPasses, FtwRoad, lose_levels_1_to_3
from session_trace import B1, CONSERVATIVE, UNREAD, closed, opened, play, play_until_exhausted, script, stop


def start(road):
    return ftw_trace.start(road, CONSERVATIVE)


def session(strategy, road, **options):
    play_until_exhausted(strategy, road, mode=CONSERVATIVE, live=True, **options)


def passes(road):
    return FtwPasses(road, CONSERVATIVE)


def ended(road, p, balance, bet, label="Lost"):
    spins, balances = p.end_point(balance)
    return p.events + road.end(spins=spins, balances=balances, balance=balance, label=label, base_unit=1.0,
                               goal=10000.0, bet=bet, live=True)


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


@pytest.mark.parametrize("result, max_corner, expected", [
    pytest.param(0, 11.0, lost_on_0_doubled, id="lost on 0, 10.34 <= 11.0: doubled"),
    pytest.param(0, 10.0, refused_60, id="lost on 0, 10.34 > 10.0: refused"),
    pytest.param(9, 12.0, lost_on_9_afresh, id="lost on 9, 12.0 <= 12.0: placed afresh"),
    pytest.param(9, 11.0, refused_60, id="lost on 9, 12.0 > 11.0: refused"),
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
