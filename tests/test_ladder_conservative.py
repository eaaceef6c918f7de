"""The "Orv Tandrel Pim 1A" / "1B" ladder in mode "Conservative": corners
only, drawdown stakes at level 3, the conservative check after every settled
spin and the re-based stakes from level 4.  Base unit 1.0 unless said.  What
the F.T.W. ladder plays alike is in test_conservative_ladders.py."""
import pytest

from session_trace import A1, B1, CONSERVATIVE, UNREAD, Passes, Road, closed, opened, play_until_exhausted, script


def start(road):
    return len(road.start_up(live=True)) + 1  # and the conservative line


def conservative(strategy, road, **options):
    play_until_exhausted(strategy, road, mode=CONSERVATIVE, live=True, **options)


def level_1_to_3(road, p):
    """Levels 1 to 3 lost from 1000.0: 20, 25, then 29 units (deficit 45 at level 3)."""
    p.opened(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0)
    p.opened(980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0)
    p.opened(955.0, road.repeat(paced=True) + road.middle_corners(1.0, 955.0), 29.0)


@pytest.mark.parametrize("variant", [A1, B1])
def test_levels_1_to_3_and_the_pattern_double(strategy, make_host, variant):
    # A level-3 loss leaves a deficit of 74: -58 + 104.4 is not above it, so
    # level 4 repeats and doubles the 29-unit pattern (stop test 10.0 against
    # max_corner 10.0: equal, placed).
    host = make_host(**script(*[opened(0)] * 3, opened(UNREAD), answers={"max_bets": [[100, 0, 0, 10.0]]}))
    road = Road(1000.0, variant=variant)
    conservative(strategy, road)
    p = Passes(road)
    level_1_to_3(road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_conservative_line_is_printed_once_before_the_first_pass(strategy, make_host):
    host = make_host(**script(*[opened(0)] * 3, opened(UNREAD)))
    road = Road(1000.0)
    conservative(strategy, road)
    assert host.calls("print") == [("print", ("You are in conservative mode",), {})]
    assert host.trace[start(road) - 1].name == "print"


def test_lost_rebase_doubles_the_five_corners_then_rebases_again(strategy, make_host):
    # The re-based 30 loses: deficit 54 at level 5, the loss side (-60 + 108
    # = 48) is not above it, so the five corners are repeated and doubled to
    # 60 (five-corner stop test 12.0 = max_corner: placed).  Its win credits
    # 1.8 * 60 = 108.0 (middle_coin false), deficit 6: re-based to 8, new
    # base unit 2.0, a stake of 10.0, whose win (18.0) ends the cycle.
    host = make_host(**script(*[opened(0)] * 3, opened(19), opened(0), opened(19), opened(19), opened(UNREAD),
                              answers={"max_bets": [[100, 0, 0, 12.0]]}))
    road = Road(1000.0)
    conservative(strategy, road)
    p = Passes(road)
    level_1_to_3(road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(976.0, road.old_way(30.0, 6.0, 976.0), 30.0)
    p.opened(946.0, road.repeat_and_double(), 60.0)
    p.opened(994.0, road.old_way(10.0, 2.0, 994.0), 10.0)
    p.opened(1002.0, road.old_way(20.0, 4.0, 1002.0), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_loss_side_equal_to_the_deficit_leaves_the_mode_clear(strategy, make_host):
    # As above up to the re-based 10.0 (deficit 6); it loses: deficit 16 at
    # level 6 and -20 + 36.0 is exactly 16, not above it: no re-base, the
    # five corners are repeated and doubled to 20.0.
    host = make_host(**script(*[opened(0)] * 3, opened(19), opened(0), opened(19), opened(0), opened(UNREAD)))
    road = Road(1000.0)
    conservative(strategy, road)
    p = Passes(road)
    level_1_to_3(road, p)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(976.0, road.old_way(30.0, 6.0, 976.0), 30.0)
    p.opened(946.0, road.repeat_and_double(), 60.0)
    p.opened(994.0, road.old_way(10.0, 2.0, 994.0), 10.0)
    p.opened(984.0, road.repeat_and_double(), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_loss_side_sets_the_mode_after_13_and_29(strategy, make_host):
    # Edge wins at level 3 leave 29, then 13 units of deficit; the repeated 29
    # loses (42): -58 + 104.4 > 42, so level 4 re-bases 42 -> 44, new base
    # unit 11.0, a stake of 55.0.
    host = make_host(**script(opened(0), opened(0), opened(4), opened(4), opened(0), opened(UNREAD)))
    road = Road(1000.0)
    conservative(strategy, road)
    p = Passes(road)
    level_1_to_3(road, p)
    p.opened(971.0, road.repeat(paced=True), 29.0)
    p.opened(987.0, road.repeat(paced=True), 29.0)
    p.opened(958.0, road.old_way(55.0, 11.0, 958.0), 55.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def boundary_46(road, p):
    # 20 lost, level 2 settled in a closed window, 29 unread, 29 lost: 78;
    # the 58 of level 4 wins on the edge number 5 (+90.0): deficit 46, and
    # -58 + 104.4 = 46.400000000000006 is above it: re-based 46 -> 48, 12.0 a corner.
    p.opened(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0)
    p.closed()
    p.opened(980.0, road.repeat(paced=True) + road.middle_corners(1.0, 980.0), 29.0, read=UNREAD)
    p.opened(951.0, road.repeat(paced=True) + road.middle_corners(1.0, 951.0), 29.0)
    p.opened(922.0, road.repeat_and_double(), 58.0)
    p.opened(954.0, road.old_way(60.0, 12.0, 954.0), 60.0, read=UNREAD)


def boundary_47(road, p):
    # Level 1 settled in a closed window, 25 unread, 25 lost, 29 lost: 79;
    # the same edge win leaves 47, not below 46.400000000000006: the mode
    # stays clear and the 58 is repeated (the win cleared can_i_double).
    p.closed()
    p.opened(1000.0, road.repeat(paced=True) + road.main_corners(1.0, 1000.0), 25.0, read=UNREAD)
    p.opened(975.0, road.repeat(paced=True) + road.main_corners(1.0, 975.0), 25.0)
    p.opened(950.0, road.repeat(paced=True) + road.middle_corners(1.0, 950.0), 29.0)
    p.opened(921.0, road.repeat_and_double(), 58.0)
    p.opened(953.0, road.repeat(), 58.0, read=UNREAD)


@pytest.mark.parametrize("passes, expected", [
    ([opened(0), closed(0), opened(UNREAD), opened(0), opened(5), opened(UNREAD)], boundary_46),
    ([closed(0), opened(UNREAD), opened(0), opened(0), opened(5), opened(UNREAD)], boundary_47),
])
def test_win_side_boundary_of_the_conservative_check(strategy, make_host, passes, expected):
    host = make_host(**script(*passes))
    road = Road(1000.0)
    conservative(strategy, road)
    p = Passes(road)
    expected(road, p)
    host.expect(p.events, start=start(road))


def test_pattern_repeat_after_a_win_settled_without_a_stake(strategy, make_host):
    # A deficit of 94 at level 5 (an unread level-1 stake besides 20, 25, 29;
    # level 4 lost in a closed window), then an inner win settled in a closed
    # window: 29 units paid by the pattern factor, 54.0; deficit 40 and
    # -29 + 52.2 is not above it: the 29 are repeated, not doubled.
    host = make_host(**script(opened(UNREAD), opened(0), opened(0), opened(0), closed(0), closed(19), opened(UNREAD)))
    road = Road(1000.0)
    conservative(strategy, road)
    p = Passes(road)
    p.opened(1000.0, road.old_way(20.0, 4.0, 1000.0), 20.0, read=UNREAD)
    p.opened(980.0, road.old_way(20.0, 4.0, 980.0), 20.0)
    p.opened(960.0, road.repeat(paced=True) + road.main_corners(1.0, 960.0), 25.0)
    p.opened(935.0, road.repeat(paced=True) + road.middle_corners(1.0, 935.0), 29.0)
    p.closed().closed()
    p.opened(960.0, road.repeat(), 29.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_base_unit_rounding_in_the_corner_ladder(strategy, make_host):
    # base_unit 0.125: level 1 stakes 20 * 0.12 = 2.4 (0.48 a corner), level 3
    # stakes round(29 * 0.125, 2) = 3.62.
    host = make_host(**script(opened(0), opened(0), opened(UNREAD)))
    road = Road(100.0)
    conservative(strategy, road, base_unit=0.125)
    p = Passes(road)
    p.opened(100.0, road.old_way(2.4, 0.48, 100.0), 2.4)
    p.opened(97.6, road.repeat(paced=True) + road.main_corners(0.12, 97.6), 3.0)
    p.opened(94.6, road.repeat(paced=True) + road.middle_corners(0.12, 94.6), 3.62, read=UNREAD)
    host.expect(p.events, start=start(road))
