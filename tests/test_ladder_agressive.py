"""The "Orv Tandrel Pim 1A" / "1B" ladder in mode "Agressive": 20 units
straight up, then the main corners added, then the middle corners, then the
whole stake repeated and doubled; settlements by level."""
import pytest

from session_trace import A1, B1, UNREAD, Passes, Road, closed, opened, play_until_exhausted, script


def start(road):
    return len(road.start_up(live=True))


@pytest.mark.parametrize("variant, miss", [(A1, 0), (A1, 6), (B1, 4), (B1, 36)])
def test_loss_ladder_to_level_5(strategy, make_host, variant, miss):
    host = make_host(**script(*[opened(miss)] * 4, opened(UNREAD)))
    road = Road(1000.0, variant=variant)
    play_until_exhausted(strategy, road, live=True)
    p = Passes(road)
    p.opened(1000.0, road.straight_up(1.0, 1000.0), 20.0)
    p.opened(980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0)
    p.opened(955.0, road.repeat(paced=True) + road.middle_corners(1.0, 955.0), 29.0)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(868.0, road.repeat_and_double(), 116.0, read=UNREAD)
    host.expect(p.events, start=start(road))


@pytest.mark.parametrize("win, credited", [(19, 980.0), (4, 971.0)])  # inner 54, edge 45 units
def test_level_3_win_below_last_balance_repeats_the_29_units(strategy, make_host, win, credited):
    # -20 -25 -29 +credit: below 1000, level 3 stays and the next stake is the
    # 29 units repeated with no corners added; a second inner win (+54 after
    # the stake) restores the balance and the ladder starts again, placed afresh.
    host = make_host(**script(opened(0), opened(0), opened(win), opened(19), opened(UNREAD)))
    road = Road(1000.0)
    play_until_exhausted(strategy, road, live=True)
    restored = credited - 29.0 + 54.0
    p = Passes(road)
    p.opened(1000.0, road.straight_up(1.0, 1000.0), 20.0)
    p.opened(980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0)
    p.opened(955.0, road.repeat(paced=True) + road.middle_corners(1.0, 955.0), 29.0)
    p.opened(credited, road.repeat(paced=True), 29.0)
    if restored >= 1000.0:
        p.opened(restored, road.straight_up(1.0, restored), 20.0, read=UNREAD)
    else:  # the edge win leaves 996: still level 3, repeated again
        p.opened(restored, road.repeat(paced=True), 29.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_level_4_win_below_last_balance_repeats_without_doubling(strategy, make_host):
    # -74, then 58 at level 4; an inner win credits 108 (976, below 1000):
    # level 4 again with the same 58 repeated, and the next loss doubles to 116.
    host = make_host(**script(opened(0), opened(0), opened(0), opened(19), opened(0), opened(UNREAD)))
    road = Road(1000.0)
    play_until_exhausted(strategy, road, live=True)
    p = Passes(road)
    p.opened(1000.0, road.straight_up(1.0, 1000.0), 20.0)
    p.opened(980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0)
    p.opened(955.0, road.repeat(paced=True) + road.middle_corners(1.0, 955.0), 29.0)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(976.0, road.repeat(), 58.0)
    p.opened(918.0, road.repeat_and_double(), 116.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_level_5_credits_by_kind_of_number(strategy, make_host):
    # -74 -58 -116 = 752; an inner win at level 5 credits 216 units: 968,
    # below 1000, so level 5 again with the 116 repeated; an edge win then
    # credits 180 units: 852 + 180 = 1032 restores the balance.
    host = make_host(**script(*[opened(0)] * 4, opened(19), opened(5), opened(UNREAD)))
    road = Road(1000.0)
    play_until_exhausted(strategy, road, live=True)
    p = Passes(road)
    p.opened(1000.0, road.straight_up(1.0, 1000.0), 20.0)
    p.opened(980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0)
    p.opened(955.0, road.repeat(paced=True) + road.middle_corners(1.0, 955.0), 29.0)
    p.opened(926.0, road.repeat_and_double(), 58.0)
    p.opened(868.0, road.repeat_and_double(), 116.0)
    p.opened(968.0, road.repeat(), 116.0)
    p.opened(1032.0, road.straight_up(1.0, 1032.0), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_level_2_win_ends_the_cycle_without_comparison(strategy, make_host):
    # An unread level-2 stake, then a level-2 win: 930 + 45 = 975, below
    # 1000, ends the cycle all the same and last_balance goes down to 975.
    # Level 3 is then reached (level 2 lost in a closed window) and its inner
    # win, 926 + 54 = 980, restores that balance: back to level 1.
    host = make_host(**script(opened(0), opened(UNREAD), opened(5), opened(0), closed(0), opened(19), opened(UNREAD)))
    road = Road(1000.0)
    play_until_exhausted(strategy, road, live=True)
    p = Passes(road)
    p.opened(1000.0, road.straight_up(1.0, 1000.0), 20.0)
    p.opened(980.0, road.repeat(paced=True) + road.main_corners(1.0, 980.0), 25.0, read=UNREAD)
    p.opened(955.0, road.repeat(paced=True) + road.main_corners(1.0, 955.0), 25.0)
    p.opened(975.0, road.straight_up(1.0, 975.0), 20.0)
    p.closed()
    p.opened(955.0, road.repeat(paced=True) + road.middle_corners(1.0, 955.0), 29.0)
    p.opened(980.0, road.straight_up(1.0, 980.0), 20.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_level_1_win_repeats_the_stake_with_the_host(strategy, make_host):
    host = make_host(**script(opened(5), opened(5), opened(0), opened(UNREAD)))
    road = Road(1000.0)
    play_until_exhausted(strategy, road, live=True)
    p = Passes(road)
    p.opened(1000.0, road.straight_up(1.0, 1000.0), 20.0)
    p.opened(1016.0, road.repeat(), 20.0)
    p.opened(1032.0, road.repeat(), 20.0)
    p.opened(1012.0, road.repeat(paced=True) + road.main_corners(1.0, 1012.0), 25.0, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_placed_unit_is_rounded_but_credits_use_the_base_unit(strategy, make_host):
    # base_unit 0.125: u = 0.12 (ties to even), a stake of 2.4; the level-1
    # credit is round(36 * 0.125, 2) = 4.5.  Level 3: 29 * 0.12.
    host = make_host(**script(opened(5), opened(0), opened(0), opened(UNREAD)))
    road = Road(100.0)
    play_until_exhausted(strategy, road, base_unit=0.125, live=True)
    p = Passes(road)
    p.opened(100.0, road.straight_up(0.12, 100.0), 2.4)
    p.opened(102.1, road.repeat(), 2.4)
    p.opened(99.7, road.repeat(paced=True) + road.main_corners(0.12, 99.7), 3.0)
    p.opened(96.7, road.repeat(paced=True) + road.middle_corners(0.12, 96.7), 3.48, read=UNREAD)
    host.expect(p.events, start=start(road))


def test_a_stake_shown_rounded_and_deducted_rounded(strategy, make_host):
    # 29 * 0.1 = 2.9000000000000004: the graph shows 2.9, and the deduction
    # of round(2.9000000000000004, 2) leaves 95.5 - 2.9 = 92.6.
    host = make_host(**script(opened(0), opened(0), opened(0), opened(UNREAD)))
    road = Road(100.0)
    play_until_exhausted(strategy, road, base_unit=0.1, live=True)
    graph = [e.args[1:] for e in host.calls("update_graph")[1:]]
    assert graph == [([0], [100.0], 2.0), ([0, 1], [100.0, 98.0], 2.5), ([0, 1, 2], [100.0, 98.0, 95.5], 2.9),
                     ([0, 1, 2, 3], [100.0, 98.0, 95.5, 92.6], 5.8)]
