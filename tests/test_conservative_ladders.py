"""Scenarios that the two "Conservative" ladders play alike: "Orv Tandrel Pim
1A" / "1B" and "Orv Tandrel Pim F.T.W." (on numbers_1A, chosen by the scan
of the first pass).  Each case names its ladder; what only one ladder does
stays in test_ladder_conservative.py and test_ftw_conservative.py.  Base
unit 1.0, initial balance 1000.0, the host's default "Old way" placements."""
import pytest

from ftw_trace import ON_1A, FtwPasses, FtwRoad
from session_trace import (A1, B1, CONSERVATIVE, UNREAD, Passes, Road, closed, opened, play, play_until_exhausted,
                           script, stop)

LADDER_1AB, FTW = "1A/1B", "F.T.W."


class Ladder:
    """The road, the passes and the table history of one ladder's session;
    `first` is what the session's first pass adds (the F.T.W. scan)."""

    def __init__(self, name):
        self.ftw = name == FTW
        self.first = {"scan": 1} if self.ftw else {}
        self.history = {"history": ON_1A} if self.ftw else {}

    def road(self):
        return FtwRoad() if self.ftw else Road(1000.0)

    def passes(self, road):
        return FtwPasses(road, CONSERVATIVE) if self.ftw else Passes(road)

    def on(self, road, numbers):
        """The set the next placements use (the F.T.W. ladder may change it)."""
        if self.ftw:
            road.on(numbers)


def session(strategy, make_host, ladder, *passes, **answers):
    host = make_host(**ladder.history, **script(*passes, answers=answers or None))
    road = ladder.road()
    play_until_exhausted(strategy, road, mode=CONSERVATIVE, live=True)
    return host, road, ladder.passes(road)


def start(road):
    return len(road.start_up(live=True)) + 1  # and the conservative line


def lose_levels_1_to_3(ladder, road, p):
    """20, 25 and 29 units lost (deficit 45 at level 3)."""
    p.opened(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0, **ladder.first)
    p.opened(980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0)
    p.opened(955.0, road.repeat(paced=True) + road.middle_corners(1.0, 955.0), 29.0)


@pytest.mark.parametrize("name, second_loss, numbers, ten_units, twenty_nine", [
    pytest.param(LADDER_1AB, 0, A1, lambda road: road.main_corners(2.0, 995.0),
                 lambda road: road.repeat(paced=True) + road.middle_corners(1.0, 985.0),
                 id="1A/1B: 2.0 per main corner by corner placement"),
    pytest.param(FTW, 0, A1, lambda road: road.old_way(10.0, 2.0, 995.0),
                 lambda road: road.repeat(paced=True) + road.middle_corners(1.0, 985.0),
                 id="F.T.W., no set change: 10 units optimised, the 29-unit arm repeats and adds the middle corners"),
    pytest.param(FTW, 9, B1, lambda road: road.old_way(10.0, 2.0, 995.0),
                 lambda road: road.old_way(25.0, 5.0, 985.0) + road.middle_corners(1.0, 985.0),
                 id="F.T.W., set changed: the 29-unit arm places 25 base units and the middle corners afresh"),
])
def test_drawdown_stakes_at_level_3_by_deficit(strategy, make_host, name, second_loss, numbers, ten_units,
                                               twenty_nine):
    # Levels 1 and 2 lost in closed windows (the F.T.W. scan runs there too):
    # level 3 with no deficit stakes 5 base units (1.0 per main corner);
    # unread, it leaves a deficit of 5: 10 base units (2.0 per main corner);
    # unread again, 15: the 29-unit arm.
    ladder = Ladder(name)
    host, road, p = session(strategy, make_host, ladder, closed(0), closed(second_loss), *[opened(UNREAD)] * 3)
    p.closed(**ladder.first).closed()
    ladder.on(road, numbers)
    p.opened(1000.0, road.main_corners(1.0, 1000.0), 5.0, read=UNREAD)
    p.opened(995.0, ten_units(road), 10.0, read=UNREAD)
    p.opened(985.0, twenty_nine(road), 29.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def drawdown_lost_then_rebase_refused(ladder, road, p):
    # max_corner 0.5: the 5-unit stake is placed all the same; after its loss
    # (deficit 5, -10 + 18 above it) level 4 re-bases to 10.0, whose corner
    # share 2.0 is refused.
    p.opened(1000.0, road.main_corners(1.0, 1000.0), 5.0)
    p.stopped(995.0)
    return 995.0, 10.0


def drawdowns_unread_then_29_refused(ladder, road, p):
    # max_corner 1.5: 1.0 and 2.0 per main corner are placed untested; the
    # 29 units (5/29 of them: 5.0) are refused.
    p.opened(1000.0, road.main_corners(1.0, 1000.0), 5.0, read=UNREAD)
    ten_units = road.old_way(10.0, 2.0, 995.0) if ladder.ftw else road.main_corners(2.0, 995.0)
    p.opened(995.0, ten_units, 10.0, read=UNREAD)
    p.stopped(985.0)
    return 985.0, 29.0


@pytest.mark.parametrize("name, second_loss, numbers", [(LADDER_1AB, 0, A1), (FTW, 0, A1), (FTW, 9, B1)])
@pytest.mark.parametrize("passes, max_corner, scenario", [
    ([opened(0), stop()], 0.5, drawdown_lost_then_rebase_refused),
    ([opened(UNREAD), opened(UNREAD), stop()], 1.5, drawdowns_unread_then_29_refused),
])
def test_drawdown_stakes_have_no_stop_test(strategy, make_host, name, second_loss, numbers, passes, max_corner,
                                           scenario):
    # Levels 1 and 2 lost in closed windows: level 3 with no deficit.
    ladder = Ladder(name)
    host = make_host(**ladder.history, **script(closed(0), closed(second_loss), *passes,
                                                answers={"max_bets": [[100, 0, 0, max_corner]]}))
    road = ladder.road()
    play(strategy, road, mode=CONSERVATIVE, live=True)
    p = ladder.passes(road)
    p.closed(**ladder.first).closed()
    ladder.on(road, numbers)
    balance, bet = scenario(ladder, road, p)
    spins, balances = p.end_point(balance)
    end = host.expect(p.events + road.end(spins=spins, balances=balances, balance=balance, label="Lost",
                                          base_unit=1.0, goal=10000.0, bet=bet, live=True), start=start(road))
    assert end == len(host.trace)


@pytest.mark.parametrize("name", [LADDER_1AB, FTW])
def test_deficit_of_4_units_after_level_3_wins_and_its_win_end_the_cycle(strategy, make_host, name):
    # An edge win at level 3 (926 + 45, deficit 29) repeats the 29 units; an
    # inner win (942 + 54) leaves exactly 4: the 5-unit stake, 1.0 per main
    # corner; its win is credited by the level, 54 units: 1045, level 1.
    ladder = Ladder(name)
    host, road, p = session(strategy, make_host, ladder, opened(0), opened(0), opened(4), opened(19), opened(19),
                            opened(UNREAD))
    lose_levels_1_to_3(ladder, road, p)
    p.opened(971.0, road.repeat(paced=True), 29.0)
    p.opened(996.0, road.main_corners(1.0, 996.0), 5.0)
    p.opened(1045.0, road.old_way(20.0, 4.0, 1045.0), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))


@pytest.mark.parametrize("name", [LADDER_1AB, FTW])
@pytest.mark.parametrize("win, balance", [(19, 1037.24), (4, 1031.03)])
def test_level_4_win_before_any_level_1_stake_uses_the_pattern_factors(strategy, make_host, name, win, balance):
    # Every spin settled in a closed window (a F.T.W. set chosen there too):
    # level 4 is reached without a level-1 stake, and the win reads
    # middle_coin before a level-1 stake set it.  It starts true, so the
    # start stake round(20 * 1.0, 2) is paid 54/29 (inner 19) or 45/29 (edge
    # 4) of it, which restores the balance: level 1, placed afresh.
    ladder = Ladder(name)
    host, road, p = session(strategy, make_host, ladder, closed(0), closed(0), closed(0), closed(win),
                            opened(UNREAD))
    p.closed(**ladder.first).closed().closed().closed()
    p.opened(balance, road.old_way(20.0, 4.0, balance), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))
    assert host.calls("update_graph")[-1].args[2] == [balance]


@pytest.mark.parametrize("name", [LADDER_1AB, FTW])
def test_win_at_level_4_then_the_five_corner_rebase_ends_the_cycle(strategy, make_host, name):
    # Inner win on the 58: +108.0, deficit 24; level 4 stays and the win side
    # (-58 + 104.4 > 24) sets the mode.  Re-base: 24 -> new_base_unit 6.0,
    # 30.0 on the five main corners (stop test 6.0 against max_corner 10.0);
    # its win credits 1.8 * 30 = 54.0 (middle_coin false), exactly the
    # deficit: the cycle ends, level 1 placed afresh.
    ladder = Ladder(name)
    host, road, p = session(strategy, make_host, ladder, opened(0), opened(0), opened(0), opened(19), opened(19),
                            opened(UNREAD), max_bets=[[100, 0, 0, 10.0]])
    lose_levels_1_to_3(ladder, road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(976.0, road.old_way(30.0, 6.0, 976.0), 30.0)
    p.opened(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))
