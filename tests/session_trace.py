"""Helpers for live-session tests: scripting the passes of a session on the
recording host, and building the host calls a session is expected to make.

Every expected event is written out from the session's rules (the call
layouts, the chip plans, the corner anchors), never taken from a run.
"""
import pytest

from recording_host import ANY, ScriptExhausted

CASINO = "Roulette House"
TABLE = "Live Roulette"
CURRENCY = "EUR"
VERSION = "v2.1"
TO_ADDR = "player@example.com"

A1 = "Orv Tandrel Pim 1A"
B1 = "Orv Tandrel Pim 1B"
AGRESSIVE = "Agressive"
CONSERVATIVE = "Conservative"

NUMBERS = {
    A1: [4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23, 25, 26, 28, 29, 31, 32],
    B1: [5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 29, 30, 32, 33],
}
# Anchors of the main corners (positions 0, 4, 8, 12, 16) and of the middle
# corners (positions 2, 6, 10, 14) of each set.
MAIN = {A1: [4, 10, 16, 22, 28], B1: [5, 11, 17, 23, 29]}
MIDDLE = {A1: [7, 13, 19, 25], B1: [8, 14, 20, 26]}

# ---------------------------------------------------------------------------
# Scripting passes.  Each pass is a tuple; the script gives the recording host
# the answers of can_I_bet and bet_time_closed, and the results, in order.

UNREAD = "unread"          # bet_time_closed answers False: no result read
NO_REOPEN = "no reopen"    # bet_time_closed True, then can_I_bet False


def opened(result, pause_resync=False):
    """A pass whose window is open; `pause_resync`: a due pause asks
    bet_time_closed once (answered False) before the result wait."""
    return (True, result, pause_resync)


def closed(result):
    """A pass whose window is closed."""
    return (False, result, False)


def stop():
    """A pass whose window is open and whose stake is refused."""
    return (True, None, False)


def script(*passes, answers=None, **options):
    """Options for RecordingHost playing these passes, then exhausted."""
    can, closed_answers, results = [], [], []
    for window, outcome, pause_resync in passes:
        can.append(window)
        if pause_resync:
            closed_answers.append(False)
        if outcome is None:  # stop(): nothing after the opening
            continue
        if outcome == UNREAD:
            closed_answers.append(False)
        elif outcome == NO_REOPEN:
            closed_answers.append(True)
            can.append(False)
            # The recording host counts the next true can_I_bet as the table
            # reopening after a spin; that spin's number is never read.
            results.append(36)
        else:
            closed_answers.append(True)
            can.append(True)
            results.append(outcome)
    all_answers = {"can_I_bet": can, "bet_time_closed": closed_answers}
    all_answers.update(answers or {})
    return dict(results=results, answers=all_answers, **options)


# ---------------------------------------------------------------------------
# Calling the strategy.

def play(strategy, road, *, mode=AGRESSIVE, base_unit=1.0, goal=10000.0, max_loss=5000.0,
         settings=None, live=False):
    """One session of `road`'s variant; returns what the call returns."""
    if settings is None:
        settings = [0, 0, mode, road.variant]
    return strategy.Orv_Tandrel_Pim_Strategy(road.casino, road.table, CURRENCY, base_unit, road.initial_balance,
                                             goal, max_loss, settings, TO_ADDR, VERSION, live)


def play_until_exhausted(strategy, road, **options):
    """A session that ends when the host's script is used up."""
    with pytest.raises(ScriptExhausted):
        play(strategy, road, **options)


# ---------------------------------------------------------------------------
# Expected events.

class Road:
    """Expected host calls of one session (its casino, table, initial balance,
    variant and screen), slice by slice."""

    def __init__(self, initial_balance=1000.0, *, variant=A1, casino=CASINO, table=TABLE, screen=(1920, 1080)):
        self.initial_balance = initial_balance
        self.variant = variant
        self.casino = casino
        self.table = table
        self.screen = screen

    def at_table(self, name, *args):
        return (name, (self.casino, self.table, *args))

    # start-up and the cycle

    def start_up(self, live=False):
        events = [("size", ()), self.at_table("max_bets"), self.at_table("is_light")]
        if live:
            events += [("LiveGraph", ("Live Stats", self.variant, "assets/Rovanta_logo.ico", self.initial_balance)),
                       ("update_graph", (self.variant, [0], [self.initial_balance], 0)), ("keep_alive", ())]
        return events

    def focus(self):
        x, y = self.screen[0] / 2, self.screen[1] / 2
        return [("click_at", (x, y)), ("sleep", (0.01,)), ("click_at", (x, y))]

    def opening(self):
        return [self.at_table("can_I_bet")] + self.focus()

    def result(self):
        return [self.at_table("bet_time_closed"), self.at_table("can_I_bet"), self.at_table("result_check", 1)]

    def graph(self, spins, balances, bet, label=None):
        return [("update_graph", (label or self.variant, spins, balances, bet)), ("keep_alive", ())]

    # placements, with the recording host's default chip plan {amount: 1}

    def select(self, chip, balance):
        return ("click_at_base_unit", (self.casino, self.table, CURRENCY, chip, balance, self.initial_balance, VERSION))

    def plan(self, amount):
        return self.at_table("find_best_combination", CURRENCY, amount, VERSION)

    def straight_up(self, unit, balance):
        events = [self.plan(unit)]
        for n in NUMBERS[self.variant]:
            events += [self.select(unit, balance), self.at_table("click_on_number", n)]
        return events

    def corners(self, amount, balance, anchors, delay=True):
        events = [self.plan(amount)]
        for n in anchors:
            events += [self.select(amount, balance), self.at_table("click_on_square", n)]
            if delay:
                events.append(("sleep", (0.01,)))
        return events

    def main_corners(self, amount, balance, delay=True):
        return self.corners(amount, balance, MAIN[self.variant], delay)

    def middle_corners(self, amount, balance):
        return self.corners(amount, balance, MIDDLE[self.variant])

    def optimize(self, total):
        return self.at_table("optimize_bet_placement", CURRENCY, 5, total, VERSION)

    def old_way(self, total, share, balance, pause=0.05):
        """The optimised placement answered "Old way", chip-outer, one chip."""
        events = [self.optimize(total), self.plan(share), self.select(share, balance)]
        for n in MAIN[self.variant]:
            events += [self.at_table("click_on_square", n), ("sleep", (pause,))]
        return events

    def repeat(self, paced=False):
        events = [self.at_table("click_at_repeat", self.initial_balance, VERSION)]
        return events + [("sleep", (0.1,))] if paced else events

    def double_wait(self):
        return ("sleep", (0.5 if self.casino == "Stake_us" else 0.2,))

    def repeat_and_double(self):
        return (self.repeat() + [self.double_wait()]
                + [self.at_table("click_at_double", self.initial_balance, VERSION)])

    # session end

    def end(self, *, spins, balances, balance, label, base_unit, goal, bet=None, live=False,
            total_time=ANY, date=ANY, sender=ANY):
        events = self.graph(spins, balances, bet) if live else []
        events += [("format_time", (ANY,)), ("save_balance", (spins,)), ("save_balance", (balances,)),
                   ("save_data", ([date, self.casino, self.variant, base_unit, self.initial_balance, goal,
                                   balance, label, total_time],)),
                   ("send_email", (self.casino, self.table, TO_ADDR, label, CURRENCY, base_unit,
                                   self.initial_balance, balance, goal, total_time, self.variant),
                    {"from_addr": sender})]
        return events + [("run", ())] if live else events


class Passes:
    """The expected events of a session's passes, one pass at a time: each
    open pass adds its graph point (the balance before its stake, given by
    the test) and, with live stats, its refresh with the rounded stake."""

    def __init__(self, road, live=True):
        self.road = road
        self.live = live
        self.spin = 0  # results read so far
        self.spins, self.balances = [], []
        self.events = []

    def opened(self, balance, placement, bet, read=True, after_focus=()):
        """A pass with an open window; `read`: True, or UNREAD / NO_REOPEN."""
        road = self.road
        self.spins.append(self.spin)
        self.balances.append(balance)
        self.events += road.opening() + list(after_focus) + placement
        if self.live:
            self.events += road.graph(list(self.spins), list(self.balances), bet)
        self._result(read)
        return self

    def closed(self, read=True):
        self.events.append(self.road.at_table("can_I_bet"))
        self._result(read)
        return self

    def stopped(self, balance):
        """A pass whose stake the stop test refuses: the graph point and the
        focus clicks, then nothing more."""
        self.spins.append(self.spin)
        self.balances.append(balance)
        self.events += self.road.opening()
        return self

    def _result(self, read):
        road = self.road
        if read is True:
            self.events += road.result()
            self.spin += 1
        elif read == UNREAD:
            self.events.append(road.at_table("bet_time_closed"))
        else:
            self.events += road.result()[:2]

    def end_point(self, balance):
        """The session end's final point."""
        return list(self.spins) + [self.spin], list(self.balances) + [balance]
