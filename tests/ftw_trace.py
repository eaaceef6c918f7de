"""Helpers for "Orv Tandrel Pim F.T.W." sessions: a road whose corner
placements follow the number set in play, and passes that carry the
number-set scan at its place (inside the open window in mode "Agressive",
before the opening test in mode "Conservative").

Expected events are written from the session's rules, never taken from a run.
"""
from session_trace import A1, AGRESSIVE, B1, CONSERVATIVE, Passes, Road

FTW = "Orv Tandrel Pim F.T.W."

# Histories (latest first) whose scan chooses a set with its first call.
ON_1A = [31, 0, 0]
ON_1B = [33, 0, 0]
HISTORY = {A1: ON_1A, B1: ON_1B}

# Thirteen latest results that choose no set: zero, the end rows and column 2.
UNDECIDED = [0, 1, 2, 3, 34, 35, 36, 5, 8, 11, 14, 17, 32]


class FtwRoad(Road):
    """The expected calls of an F.T.W. session; `on(A1)` / `on(B1)` names the
    set whose corners the placements built next use."""

    def __init__(self, initial_balance=1000.0, *, numbers=A1, **options):
        super().__init__(initial_balance, variant=FTW, **options)
        self.on(numbers)

    def on(self, numbers):
        self.numbers = numbers
        # Placements do not name the variant: a road of the set's fixed
        # variant lays them out on that set's corners.
        self._placer = Road(self.initial_balance, variant=numbers, casino=self.casino, table=self.table,
                            screen=self.screen)
        return self

    def main_corners(self, amount, balance, delay=True):
        return self._placer.main_corners(amount, balance, delay)

    def middle_corners(self, amount, balance):
        return self._placer.middle_corners(amount, balance)

    def old_way(self, total, share, balance, pause=0.05):
        return self._placer.old_way(total, share, balance, pause)

    def scan(self, calls):
        """The scan's host calls: the latest results, latest first."""
        return [self.at_table("result_check", i) for i in range(1, calls + 1)]


class FtwPasses(Passes):
    """Passes of an F.T.W. loop; `scan` is the number of result_check calls
    the pass's scan makes (0: no scan, the set is chosen)."""

    def __init__(self, road, mode, live=True):
        super().__init__(road, live)
        self.mode = mode

    def opened(self, balance, placement, bet, read=True, scan=0):
        start = len(self.events)
        super().opened(balance, placement, bet, read)
        self._scan(start, scan)
        return self

    def unset(self, balance, bet, read=True, scan=0):
        """An open pass before any set is chosen: graph point, focus clicks
        and graph refresh with the stake last set (`bet`), but no stake."""
        return self.opened(balance, [], bet, read, scan)

    def closed(self, read=True, scan=0):
        if scan and self.mode == AGRESSIVE:
            raise ValueError("the Agressive loop scans only inside an open window")
        start = len(self.events)
        super().closed(read)
        self._scan(start, scan)
        return self

    def _scan(self, start, calls):
        at = start if self.mode == CONSERVATIVE else start + 1  # after the opening can_I_bet
        self.events[at:at] = self.road.scan(calls)


def start(road, mode):
    """Trace position of the first pass: after start-up and, in mode
    "Conservative", its line."""
    return len(road.start_up(live=True)) + (mode == CONSERVATIVE)


def lose_levels_1_to_3(road, p, balance=1000.0):
    """20, 25 and 29 units lost off the outer columns, the first pass with
    the scan; in mode "Conservative" the deficit at level 3 (45 or more) is
    beyond any drawdown stake."""
    p.opened(balance, road.old_way(20.0, 4.0, balance), 20.0, scan=1)
    p.opened(balance - 20, road.repeat(paced=True) + road.main_corners(1.0, balance - 20), 25.0)
    p.opened(balance - 45, road.repeat(paced=True) + road.middle_corners(1.0, balance - 45), 29.0)
