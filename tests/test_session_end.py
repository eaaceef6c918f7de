"""The end of every session: the last graph point, the result label, the
records and the report handed to the host, and the live window's run."""
import datetime as real_datetime

import pytest

from recording_host import Raise
from session_trace import (A1, AGRESSIVE, TO_ADDR, UNREAD, Road, closed, opened, play, script, stop)


class FixedDatetime:
    """Stands in for the module's `datetime` global: now() is 7 March 2024."""

    @staticmethod
    def now():
        return real_datetime.datetime(2024, 3, 7, 23, 59, 30)


def test_records_and_report_handed_to_the_host(strategy, make_host, monkeypatch):
    # The road of one spin, with the clock at 1000.5 on entry and 1060.4 at
    # the end: the host formats int(59.9) = 59 seconds.
    monkeypatch.setattr(strategy, "datetime", FixedDatetime)
    monkeypatch.setenv("ORV_SENDER_ADDRESS", "tables@example.org")
    casino, table, currency, version = "Roulette House", "Live Roulette", object(), object()
    base_unit = 1.0
    host = make_host(record_time=True, **script(opened(5), answers={"time": [1000.5, 1060.4],
                                                                    "format_time": "59 seconds"}))
    strategy.Orv_Tandrel_Pim_Strategy(casino, table, currency, base_unit, 100, 16, 50.0,
                                      [0, 0, AGRESSIVE, A1], TO_ADDR, version, True)
    end = host.index("result_check") + 1
    host.expect([
        ("update_graph", (A1, [0, 1], [100, 116.0], 20.0)), ("keep_alive", ()),
        ("time", ()),
        ("format_time", (59,)),
        ("save_balance", ([0, 1],)),
        ("save_balance", ([100, 116.0],)),
        ("save_data", (["07/03/2024", casino, A1, base_unit, 100, 16, 116.0, "Won", "59 seconds"],)),
        ("send_email", (casino, table, TO_ADDR, "Won", currency, base_unit, 100, 116.0, 16, "59 seconds", A1),
         {"from_addr": "tables@example.org"}),
        ("run", ()),
    ], start=end)
    assert len(host.trace) == end + 9
    email = host.calls("send_email")[0].args
    assert email[4] is currency and email[5] is base_unit
    assert all(call.args[-1] is version for call in host.calls("find_best_combination"))


def test_sender_address_defaults_and_is_read_when_the_session_ends(strategy, make_host, monkeypatch):
    monkeypatch.delenv("ORV_SENDER_ADDRESS", raising=False)
    host = make_host(**script(opened(5)))
    play(strategy, Road(100.0), goal=16.0)
    assert host.calls("send_email")[0].kwargs == {"from_addr": "reports@localhost"}

    def set_sender(record):  # the host saves the record, then the address changes
        monkeypatch.setenv("ORV_SENDER_ADDRESS", "late@example.org")

    host = make_host(**script(opened(5), answers={"save_data": set_sender}))
    play(strategy, Road(100.0), goal=16.0)
    assert host.calls("send_email")[0].kwargs == {"from_addr": "late@example.org"}


def record(host):
    return host.calls("save_data")[0].args[0]


def test_label_tied_after_stakes_were_played(strategy, make_host):
    # 100 -20 (lost) -25 (unread) +45 (a level-2 win read in a closed window)
    # = 100.0 and a new cycle; three losses in closed windows reach level 4,
    # whose doubled 58 is refused by max_straight_up 1.5: the balance is the
    # initial balance, "Tied".
    host = make_host(**script(opened(0), opened(UNREAD), closed(5), closed(0), closed(0), closed(0), stop(),
                              answers={"max_bets": [[1.5, 0, 0, 200]]}))
    play(strategy, Road(100.0), goal=10.0, max_loss=50.0)
    assert record(host)[6:8] == [100.0, "Tied"]


@pytest.mark.parametrize("goal, label", [(10.0, "Tied"), (0.0, "Won"), (-1.0, "Won")])
def test_variant_without_a_loop(strategy, make_host, goal, label):
    host = make_host()
    road = Road(100.0, variant="Orv Tandrel Pim 2C")
    play(strategy, road, goal=goal, live=True)
    host.expect(road.start_up(live=True)
                + road.end(spins=[0], balances=[100.0], balance=100.0, label=label, base_unit=1.0, goal=goal,
                           bet=20.0, live=True))


@pytest.mark.parametrize(
    "failing, not_run",
    [
        ("save_balance", ["save_data", "send_email", "run"]),
        ("save_data", ["send_email", "run"]),
        ("send_email", ["run"]),
    ],
)
def test_a_failing_record_call_ends_the_call_there(strategy, make_host, failing, not_run):
    error = OSError("disk full")
    host = make_host(**script(opened(5), answers={failing: Raise(error)}))
    with pytest.raises(OSError) as raised:
        play(strategy, Road(100.0), goal=16.0, live=True)
    assert raised.value is error
    assert host.trace[-1].name == failing
    assert not set(not_run) & set(host.names())
