"""The "Orv Dacro Tandrel Pim 1A" / "1B" ladder: 20 and 30 units on the five
main corners, then the recovery stake (the stakes since the last win over
0.8, up to whole blocks of five units), the five-corner stop test, credits by
level, every win back to level 1.  Base unit 1.0 and initial balance 1000.0
unless said."""
import pytest

from dacro_trace import DACRO_1A, DACRO_1B, DacroPasses, DacroRoad
from recording_host import ScriptExhausted
from session_trace import AGRESSIVE, CONSERVATIVE, UNREAD, closed, opened, play, script, stop


def run(strategy, road, mode=AGRESSIVE, **options):
    options.setdefault("live", True)
    with pytest.raises(ScriptExhausted):
        play(strategy, road, mode=mode, **options)


def start(road):
    return len(road.start_up(live=True))


def next_opening(road):
    """The opening test of the pass the script has no answer for."""
    return [road.at_table("can_I_bet")]


# ---------------------------------------------------------------------------
# Whole sessions.

def test_session_of_1a_to_the_goal(strategy, make_host):
    # 20 lost on 0, 30 lost on 6 (column 3), 65 won on 19: 885 + 117 = 1002,
    # the cycle ends 2 units up; 20 placed afresh won on 5 (+36), then the
    # host's repeat won on the edge number 31: 1034, the goal of 20 is passed.
    host = make_host(**script(opened(0), opened(6), opened(19), opened(5), opened(31)))
    road = DacroRoad(1000.0, variant=DACRO_1A)
    play(strategy, road, goal=20.0, max_loss=500.0, live=True)
    p = DacroPasses(road)
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0)
    p.opened(980.0, road.stake(30.0, 6.0, 980.0), 30.0)
    p.opened(950.0, road.stake(65.0, 13.0, 950.0), 65.0)
    p.opened(1002.0, road.stake(20.0, 4.0, 1002.0), 20.0)
    p.opened(1018.0, road.repeat(), 20.0)
    spins, balances = p.end_point(1034.0)
    end = host.expect(road.start_up(live=True) + p.events
                      + road.end(spins=spins, balances=balances, balance=1034.0, label="Won", base_unit=1.0,
                                 goal=20.0, bet=20.0, live=True))
    assert end == len(host.trace)


def test_session_of_1b_in_conservative_mode_with_pauses(strategy, make_host):
    # The mode passed in the settings list is not read: the same ladder, on
    # numbers_1B, no conservative line.  Base unit 0.47: 9.4 (20 * 0.47 =
    # 9.399999999999999) lost on 4 (column 1), 14.1 lost on 36, the recovery
    # stake 30.55 (23.5 / 0.8 = 29.375, 13 blocks of 2.35) won on 20:
    # round(9 * 30.55 / 5.0, 2) = 54.99; then 9.4 placed afresh won on 9 and
    # repeated won on 32, 16.92 each: 115.98.  Pause count 1: a pause after
    # each loss, showing the previous stake unrounded; none after a win.
    host = make_host(**script(opened(4), opened(36, pause_resync=True), opened(20, pause_resync=True),
                              opened(9), opened(32)))
    road = DacroRoad(100.0, variant=DACRO_1B)
    play(strategy, road, base_unit=0.47, goal=10.0, max_loss=100.0, live=True,
         settings=[1, 0, CONSERVATIVE, DACRO_1B])
    p = DacroPasses(road)
    p.opened(100.0, road.stake(9.4, 1.88, 100.0), 9.4)
    p.opened(90.6, road.stake(14.1, 2.82, 90.6), 14.1, pause_bet=9.399999999999999)
    p.opened(76.5, road.stake(30.55, 6.11, 76.5), 30.55, pause_bet=14.1)
    p.opened(100.94, road.stake(9.4, 1.88, 100.94), 9.4)
    p.opened(108.46, road.repeat(), 9.4)
    spins, balances = p.end_point(115.98)
    end = host.expect(road.start_up(live=True) + p.events
                      + road.end(spins=spins, balances=balances, balance=115.98, label="Won", base_unit=0.47,
                                 goal=10.0, bet=9.4, live=True))
    assert end == len(host.trace)


@pytest.mark.parametrize("variant", [DACRO_1A, DACRO_1B])
@pytest.mark.parametrize("mode", [AGRESSIVE, CONSERVATIVE, "agressive", None])
def test_the_mode_item_is_not_read(strategy, make_host, variant, mode):
    host = make_host(**script(opened(0), opened(UNREAD)))
    road = DacroRoad(1000.0, variant=variant)
    run(strategy, road, mode=mode)
    p = DacroPasses(road)
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0)
    p.opened(980.0, road.stake(30.0, 6.0, 980.0), 30.0, read=UNREAD)
    end = host.expect(road.start_up(live=True) + p.events + next_opening(road))
    assert end == len(host.trace)


# ---------------------------------------------------------------------------
# Stakes.

# A cycle of losses, every result read, until the stake of level 9 passes the
# floor (max_loss = initial balance): per level the total (round(stake, 2)),
# one corner's share (round(stake / 5.0, 2), what the stop test compares with
# max_corner) and the balance before the stake; then the refused stake the
# session end shows.  Levels 1 and 2 are 20 * u and 30 * u; from level 3
# round(ceil(S / 0.8 / (5 * base_unit)) * 5 * base_unit, 2), S the rounded sum.
STAKES = [
    pytest.param(
        1.0, 10000.0,
        [20.0, 30.0, 65.0, 145.0, 325.0, 735.0, 1650.0, 3715.0],
        [4.0, 6.0, 13.0, 29.0, 65.0, 147.0, 330.0, 743.0],
        [10000.0, 9980.0, 9950.0, 9885.0, 9740.0, 9415.0, 8680.0, 7030.0, 3315.0], 8360.0,
        id="base unit 1.0"),
    pytest.param(
        # An int base unit: the stakes are ints (nearest_multiple_of_5 keeps
        # them so), the shares floats.
        1, 10000.0,
        [20, 30, 65, 145, 325, 735, 1650, 3715],
        [4.0, 6.0, 13.0, 29.0, 65.0, 147.0, 330.0, 743.0],
        [10000.0, 9980.0, 9950.0, 9885.0, 9740.0, 9415.0, 8680.0, 7030.0, 3315.0], 8360,
        id="base unit int 1"),
    pytest.param(
        0.1, 1000.0,
        [2.0, 3.0, 6.5, 14.5, 32.5, 73.5, 165.0, 371.5],
        [0.4, 0.6, 1.3, 2.9, 6.5, 14.7, 33.0, 74.3],
        [1000.0, 998.0, 995.0, 988.5, 974.0, 941.5, 868.0, 703.0, 331.5], 836.0,
        id="base unit 0.1"),
    pytest.param(
        # 20 * 0.47 = 9.399999999999999 is deducted as 9.4; at level 5 the
        # quotient of the sum 122.2 by 0.8 and by the block 2.35 lands a hair
        # above 65: 66 blocks, 155.1, not 152.75.
        0.47, 4700.0,
        [9.4, 14.1, 30.55, 68.15, 155.1, 347.8, 782.55, 1760.15],
        [1.88, 2.82, 6.11, 13.63, 31.02, 69.56, 156.51, 352.03],
        [4700.0, 4690.6, 4676.5, 4645.95, 4577.8, 4422.7, 4074.9, 3292.35, 1532.2], 3962.1,
        id="base unit 0.47"),
]


@pytest.mark.parametrize("base_unit, initial, totals, shares, balances, refused", STAKES)
def test_stakes_of_a_losing_cycle_through_level_8(strategy, make_host, base_unit, initial, totals, shares,
                                                 balances, refused):
    host = make_host(**script(*[opened(0)] * 8, stop(), answers={"max_bets": [[100, 0, 0, 100000]]}))
    road = DacroRoad(initial, variant=DACRO_1A)
    play(strategy, road, base_unit=base_unit, goal=10000.0, max_loss=initial, live=True)
    p = DacroPasses(road)
    for total, share, balance in zip(totals, shares, balances):
        p.opened(balance, road.stake(total, share, balance), total)
    p.stopped(balances[-1])
    spins, final = p.end_point(balances[-1])
    end = host.expect(road.start_up(live=True) + p.events
                      + road.end(spins=spins, balances=final, balance=balances[-1], label="Lost",
                                 base_unit=base_unit, goal=10000.0, bet=refused, live=True))
    assert end == len(host.trace)


# The edge cases of the sum: which stakes were placed since the last win.
def unread_level_3(road, p):
    # The 65 of level 3 stays deducted and in the sum (115): the next pass,
    # still at level 3, stakes 143.75 up to 145.
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0)
    p.opened(980.0, road.stake(30.0, 6.0, 980.0), 30.0)
    p.opened(950.0, road.stake(65.0, 13.0, 950.0), 65.0, read=UNREAD)
    p.opened(885.0, road.stake(145.0, 29.0, 885.0), 145.0, read=UNREAD)


def two_level_1_stakes(road, p):
    # An unread 20, then 20 lost and 30 lost: a sum of 70, 87.5 up to 90.
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0, read=UNREAD)
    p.opened(980.0, road.stake(20.0, 4.0, 980.0), 20.0)
    p.opened(960.0, road.stake(30.0, 6.0, 960.0), 30.0)
    p.opened(930.0, road.stake(90.0, 18.0, 930.0), 90.0, read=UNREAD)


def nothing_placed_before_level_3(road, p):
    # Two losses settled in closed windows: the sum is 0 at level 3 and the
    # recovery stake is 0.0, placed and deducted as such.
    p.closed().closed()
    p.opened(1000.0, road.stake(0.0, 0.0, 1000.0), 0.0, read=UNREAD)


def level_1_win_resets_the_sum(road, p):
    # 20 won on 5 (+36) clears the sum; the repeat brings it to 20, the 30 of
    # level 2 (placed afresh) to 50: the level-3 stake is 65.
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0)
    p.opened(1016.0, road.repeat(), 20.0)
    p.opened(996.0, road.stake(30.0, 6.0, 996.0), 30.0)
    p.opened(966.0, road.stake(65.0, 13.0, 966.0), 65.0, read=UNREAD)


def level_2_win(road, p):
    # 30 won on 5: +54, level 1 placed afresh.
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0)
    p.opened(980.0, road.stake(30.0, 6.0, 980.0), 30.0)
    p.opened(1004.0, road.stake(20.0, 4.0, 1004.0), 20.0, read=UNREAD)


def level_4_win(road, p):
    # 20, 30, 65, 145 (260 in all), then 145 won: 9 * 145 / 5.0 = 261, the
    # cycle ends 1 unit up and the sum starts again: 20, 30, then 65.
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0)
    p.opened(980.0, road.stake(30.0, 6.0, 980.0), 30.0)
    p.opened(950.0, road.stake(65.0, 13.0, 950.0), 65.0)
    p.opened(885.0, road.stake(145.0, 29.0, 885.0), 145.0)
    p.opened(1001.0, road.stake(20.0, 4.0, 1001.0), 20.0)
    p.opened(981.0, road.stake(30.0, 6.0, 981.0), 30.0)
    p.opened(951.0, road.stake(65.0, 13.0, 951.0), 65.0, read=UNREAD)


def results_settled_without_a_stake(road, p):
    # 20 lost; a win settled in a closed window at level 2 still credits 54
    # and clears the sum; a loss settled so raises the level with nothing
    # added: 30 lost makes the sum 30, and 37.5 goes up to 40.
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0)
    p.closed()
    p.closed()
    p.opened(1034.0, road.stake(30.0, 6.0, 1034.0), 30.0)
    p.opened(1004.0, road.stake(40.0, 8.0, 1004.0), 40.0, read=UNREAD)


def two_level_1_stakes_of_0_47(road, p):
    # Base unit 0.47, the sum rounded after every stake: 9.4 unread, 9.4 and
    # 14.1 lost (32.9), 41.125 / 2.35 = 17.5 up to 18 blocks: 42.3, lost;
    # the sum 75.2 over 0.8 and 2.35 is a hair above 40: 41 blocks, 96.35.
    p.opened(1000.0, road.stake(9.4, 1.88, 1000.0), 9.4, read=UNREAD)
    p.opened(990.6, road.stake(9.4, 1.88, 990.6), 9.4)
    p.opened(981.2, road.stake(14.1, 2.82, 981.2), 14.1)
    p.opened(967.1, road.stake(42.3, 8.46, 967.1), 42.3)
    p.opened(924.8, road.stake(96.35, 19.27, 924.8), 96.35, read=UNREAD)


def unrounded_base_unit(road, p):
    # Base unit 0.125: stakes of u = 0.12 at levels 1 and 2 (2.4, and
    # 3.5999999999999996 shown as 3.6), the recovery block and the credits
    # of the unrounded unit: 6.0 / 0.8 = 7.5 is 12 blocks of 0.625; its win
    # credits 13.5; a win at level 1 credits 4.5 and at level 2 6.75.
    p.opened(100.0, road.stake(2.4, 0.48, 100.0), 2.4)
    p.opened(97.6, road.stake(3.6, 0.72, 97.6), 3.6)
    p.opened(94.0, road.stake(7.5, 1.5, 94.0), 7.5)
    p.opened(100.0, road.stake(2.4, 0.48, 100.0), 2.4)
    p.opened(102.1, road.repeat(), 2.4)
    p.opened(99.7, road.stake(3.6, 0.72, 99.7), 3.6)
    p.opened(102.85, road.stake(2.4, 0.48, 102.85), 2.4, read=UNREAD)


@pytest.mark.parametrize("base_unit, initial, passes, expected", [
    (1.0, 1000.0, [opened(0), opened(0), opened(UNREAD), opened(UNREAD)], unread_level_3),
    (1.0, 1000.0, [opened(UNREAD), opened(0), opened(0), opened(UNREAD)], two_level_1_stakes),
    (0.47, 1000.0, [opened(UNREAD), opened(0), opened(0), opened(0), opened(UNREAD)], two_level_1_stakes_of_0_47),
    (1.0, 1000.0, [closed(0), closed(0), opened(UNREAD)], nothing_placed_before_level_3),
    (1.0, 1000.0, [opened(5), opened(0), opened(0), opened(UNREAD)], level_1_win_resets_the_sum),
    (1.0, 1000.0, [opened(0), opened(5), opened(UNREAD)], level_2_win),
    (1.0, 1000.0, [opened(0), opened(0), opened(0), opened(19), opened(0), opened(0), opened(UNREAD)],
     level_4_win),
    (1.0, 1000.0, [opened(0), closed(5), closed(0), opened(0), opened(UNREAD)], results_settled_without_a_stake),
    (0.125, 100.0, [opened(0), opened(0), opened(5), opened(5), opened(0), opened(5), opened(UNREAD)],
     unrounded_base_unit),
], ids=lambda v: v.__name__ if callable(v) else None)
def test_the_sum_of_the_cycle(strategy, make_host, base_unit, initial, passes, expected):
    host = make_host(**script(*passes))
    road = DacroRoad(initial)
    run(strategy, road, base_unit=base_unit)
    p = DacroPasses(road)
    expected(road, p)
    end = host.expect(p.events + next_opening(road), start=start(road))
    assert end == len(host.trace)


# ---------------------------------------------------------------------------
# The five-corner stop test at every level.

def first_pass(road, p):
    return 1000.0


def lost_20(road, p):
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0)
    return 980.0


def lost_20_and_30(road, p):
    lost_20(road, p)
    p.opened(980.0, road.stake(30.0, 6.0, 980.0), 30.0)
    return 950.0


def won_4_times_then_lost_20_and_30(road, p):
    # Four level-1 wins settled in closed windows (+144, no stake): the next
    # level-1 stake is the host's repeat.
    p.closed().closed().closed().closed()
    p.opened(1144.0, road.repeat(), 20.0)
    p.opened(1124.0, road.stake(30.0, 6.0, 1124.0), 30.0)
    return 1094.0


@pytest.mark.parametrize("passes, before, max_corner, max_loss, refused, label", [
    # 20 / 5.0 = 4.0 is above max_corner 3.99 (5/29 of the stake, 3.45, would not be).
    ([stop()], first_pass, 3.99, 500.0, 20.0, "Tied"),
    # 30 / 5.0 = 6.0 is above 5.99.
    ([opened(0), stop()], lost_20, 5.99, 500.0, 30.0, "Lost"),
    # The recovery stake: 65 / 5.0 = 13.0 is above max_corner 12.0.
    ([opened(0), opened(0), stop()], lost_20_and_30, 12.0, 500.0, 65.0, "Lost"),
    # 950 - 65 = 885 is below the floor 1000 - 114.
    ([opened(0), opened(0), stop()], lost_20_and_30, 200, 114.0, 65.0, "Lost"),
    # 1094 - 65 is not below the initial balance: neither lost nor tied.
    ([closed(5)] * 4 + [opened(0), opened(0), stop()], won_4_times_then_lost_20_and_30, 12.0, 500.0, 65.0,
     "Table Limit"),
], ids=["level 1", "level 2", "recovery stake, corner maximum", "recovery stake, stop-loss floor",
        "recovery stake, above the initial balance"])
def test_refused_stake_ends_the_session(strategy, make_host, passes, before, max_corner, max_loss, refused,
                                        label):
    # Nothing of the refused pass runs after its focus clicks; the session
    # end shows the refused stake and labels by it.
    host = make_host(**script(*passes, answers={"max_bets": [[100, 0, 0, max_corner]]}))
    road = DacroRoad(1000.0)
    play(strategy, road, max_loss=max_loss, live=True)
    p = DacroPasses(road)
    balance = before(road, p)
    p.stopped(balance)
    spins, balances = p.end_point(balance)
    end = host.expect(p.events + road.end(spins=spins, balances=balances, balance=balance, label=label,
                                          base_unit=1.0, goal=10000.0, bet=refused, live=True),
                      start=start(road))
    assert end == len(host.trace)


@pytest.mark.parametrize("max_corner, max_loss", [(13.0, 500.0), (200, 115.0)],
                         ids=["share equal to max_corner", "balance lands on the floor"])
def test_recovery_stake_at_the_limits_is_placed(strategy, make_host, max_corner, max_loss):
    host = make_host(**script(opened(0), opened(0), opened(UNREAD), answers={"max_bets": [[100, 0, 0, max_corner]]}))
    road = DacroRoad(1000.0)
    run(strategy, road, max_loss=max_loss)
    p = DacroPasses(road)
    lost_20_and_30(road, p)
    p.opened(950.0, road.stake(65.0, 13.0, 950.0), 65.0, read=UNREAD)
    end = host.expect(p.events + next_opening(road), start=start(road))
    assert end == len(host.trace)


# ---------------------------------------------------------------------------
# Pause pacing: Level_pause follows the level, every win sets it back to 1.

def pauses_at(host):
    """Pass numbers (from 1) of the pauses, in sessions whose passes all read
    their result: a pause starts with get_base_units."""
    names = host.names()
    return [1 + names[:i].count("result_check") for i, name in enumerate(names) if name == "get_base_units"]


@pytest.mark.parametrize("pause_count, outcomes, paused", [
    (2, [0, 0, 19, 0, 0, 5], [3, 6]),  # the win at level 3 restarts the count
    (1, [0, 5, 0, 0, 5], [2, 4, 5]),   # none after the win at level 2
    (2, [5, 0, 0, 5], [4]),            # a win at level 1 keeps Level_pause at 1
])
def test_pauses_follow_the_losses_since_the_last_win(strategy, make_host, pause_count, outcomes, paused):
    passes = [opened(result, pause_resync=i in paused) for i, result in enumerate(outcomes, start=1)]
    host = make_host(**script(*passes))
    road = DacroRoad(1000.0)
    with pytest.raises(ScriptExhausted):
        play(strategy, road, settings=[pause_count, 1, AGRESSIVE, DACRO_1A])
    assert pauses_at(host) == paused


def test_recovery_stake_rounds_through_the_module_global(strategy, make_host, monkeypatch):
    # The recovery stake asks the module's nearest_multiple_of_5 as bound at
    # that moment, with the base unit and the sum over 0.8 (50 / 0.8 = 62.5),
    # and stakes what it answers.
    asked = []

    def nearest_multiple_of_5(*args, **kwargs):
        asked.append((args, kwargs))
        return 70.0

    host = make_host(**script(opened(0), opened(0), opened(UNREAD)))
    monkeypatch.setattr(strategy, "nearest_multiple_of_5", nearest_multiple_of_5)
    road = DacroRoad(1000.0)
    run(strategy, road)
    assert asked == [((1.0, 62.5), {})]
    p = DacroPasses(road)
    lost_20_and_30(road, p)
    p.opened(950.0, road.stake(70.0, 14.0, 950.0), 70.0, read=UNREAD)
    end = host.expect(p.events + next_opening(road), start=start(road))
    assert end == len(host.trace)
