"""Expected host calls of the "Orv Dacro Tandrel Pim" sessions: the stake on
the five main corners of the current set in the loop's form of the optimised
placement, the number-set scan, and passes that scan.

Built on session_trace; every expected event follows the rules of the
placement and the cycle, written out, never taken from a run.
"""
from session_trace import A1, B1, MAIN, VERSION, Passes, Road

DACRO_1A = "Orv Dacro Tandrel Pim 1A"
DACRO_1B = "Orv Dacro Tandrel Pim 1B"
DACRO_FTW = "Orv Dacro Tandrel Pim F.T.W."

# The set each fixed-set variant plays (keys of session_trace's tables).
FIXED_SET = {DACRO_1A: A1, DACRO_1B: B1}


class DacroRoad(Road):
    """A Road whose stakes lie on the main corners of `numbers` (A1 or B1:
    numbers_1A or numbers_1B); an F.T.W. test sets `numbers` as the set moves."""

    def __init__(self, initial_balance=1000.0, *, variant=DACRO_1A, numbers=None, **options):
        super().__init__(initial_balance, variant=variant, **options)
        self.numbers = numbers or FIXED_SET.get(variant)

    @property
    def anchors(self):
        return MAIN[self.numbers]

    def stake(self, total, share, balance, chips=None):
        """The optimised placement answered "Old way": `chips` is the chip plan
        of one corner's share as (chip, count) pairs (default: the recording
        host's {share: 1}).  The fixed-set loops lay it chip-outer with 0.05 s
        after each corner click, the F.T.W. loop corner-outer with 0.01 s."""
        chips = chips or [(share, 1)]
        events = [self.optimize(total), self.plan(share)]
        if self.variant == DACRO_FTW:
            for n in self.anchors:
                for chip, count in chips:
                    events.append(self.select(chip, balance))
                    events += [self.at_table("click_on_square", n), ("sleep", (0.01,))] * count
        else:
            for chip, count in chips:
                events.append(self.select(chip, balance))
                for n in self.anchors:
                    events += [self.at_table("click_on_square", n), ("sleep", (0.05,))] * count
        return events

    def planned_stake(self, total, balance, bets, doubles):
        """The optimised placement answered with a plan (asked twice)."""
        pause = 0.01 if self.variant == DACRO_FTW else 0.05
        events = [self.optimize(total), self.optimize(total)]
        for chip, presses in zip(bets, doubles):
            if chip != 0:
                events.append(self.select(chip, balance))
                for n in self.anchors:
                    events += [self.at_table("click_on_square", n), ("sleep", (pause,))]
            for _ in range(presses):
                events += [self.double_wait(), self.at_table("click_at_double", self.initial_balance, VERSION)]
        return events

    def scan(self, count):
        """The scan reading the `count` latest results, latest first."""
        return [self.at_table("result_check", k) for k in range(1, count + 1)]

    def pause(self, chip, balance, spins, balances, bet, live=True):
        """A due pause of 0 minutes: the smallest chip, the final label with
        the unrounded stake of the pass before, the resync (answered False),
        the focus clicks."""
        events = [self.at_table("get_base_units", "EUR"), self.select(chip, balance)]
        if live:
            events += self.graph(spins, balances, bet)
        return events + [self.at_table("bet_time_closed")] + self.focus()


class DacroPasses(Passes):
    """Passes whose open window may start with the number-set scan."""

    def opened(self, balance, placement, bet, read=True, scan=0, pause_bet=None):
        """`scan`: how many results the scan reads (0: no scan); `pause_bet`:
        a due pause of 0 minutes runs before the stake, showing this stake."""
        road = self.road
        events = [road.at_table("can_I_bet")] + road.scan(scan) + road.focus()
        self.spins.append(self.spin)
        self.balances.append(balance)
        if pause_bet is not None:
            events += road.pause(0.1, balance, list(self.spins), list(self.balances), pause_bet, self.live)
        self.events += events + placement
        if self.live:
            self.events += road.graph(list(self.spins), list(self.balances), bet)
        self._result(read)
        return self
