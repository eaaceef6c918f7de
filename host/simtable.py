"""A simulated roulette table: the stand-in host's default backend.

`SimTable` answers every operation of the host's `Rovanta` module the way a
live table would, so that a whole session of the strategy can be played here:

- Results come from the table's own `random.Random(seed)`, never from the
  shared `random` generator (the strategy's estimates draw from that one).
  The table starts with `history_size` (at least 13) past results.
- Rounds follow a small state machine.  While a round is *open*,
  `can_I_bet` answers True and chips can be placed.  `bet_time_closed` waits
  out the rest of the betting window, closes the round (the wheel spins) and
  answers True.  The next `can_I_bet` waits for the wheel to stop, announces
  the result (now `result_check(..., 1)`), settles the chips and opens the
  next round.  With `hiccup_rate` above 0 the table now and then misses a
  window: `can_I_bet` on an open round answers False and the round closes
  unplayed, or `bet_time_closed` answers False and the round stays open.
- Waits go through `clock` (a `virtual_time.VirtualClock` by default, so
  nothing really sleeps); pass the real `time` module to play in real time.
- The chips of the current round are kept per position (numbers, corners by
  their lowest number, black), built by chip selection, clicks, repeat,
  double and undo; the log shows what lay on the table and what it paid.
- `find_best_combination` and `optimize_bet_placement` split amounts into
  the table's chips (`combination`, `chip_plan`).
- `save_balance`, `save_data` and `send_email` keep what they are given and
  write it as JSON files into the output folder, in place of the host's
  database and mail.  Every other action is a logged no-op.

Settings (constructor keywords, or a JSON object file given as `settings`;
keywords win): see `DEFAULTS`.
"""
import json
import operator
import os
import random

import outdir
from virtual_time import VirtualClock

OLD_WAY = "Old way"

DEFAULTS = {
    "chips": [0.1, 0.2, 0.5, 1, 2, 5, 10, 25, 100],
    # straight up, split, street, corner, six line, dozen/column, even chance
    "max_bets": [100, 200, 300, 400, 600, 1500, 3000],
    "history_size": 20,
    "window_seconds": 15.0,
    "spin_seconds": 10.0,
    "light_polls": 0,  # is_light answers True for this many first calls
    "hiccup_rate": 0.0,  # chance that a window is missed (see module text)
    "max_rounds": 10_000,  # the table closes after this many rounds
}

# The files a table writes into its folder.
LOG_NAME, RECORDS_NAME, BALANCES_NAME, EMAILS_NAME = (
    "table.log", "session_records.json", "saved_balances.json", "emails.json")
OUTPUT_FILES = (LOG_NAME, RECORDS_NAME, BALANCES_NAME, EMAILS_NAME)

RED = frozenset({1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36})

# Largest amount, in cents, for which an exact split is searched when taking
# the largest chips first leaves a remainder.
EXACT_SEARCH_LIMIT = 100_000


class TableClosed(RuntimeError):
    """The table has played its `max_rounds` rounds."""


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _is_count(value, least):
    return isinstance(value, int) and not isinstance(value, bool) and value >= least


def check_settings(config):
    """Raises ValueError, naming the setting, for a value the table cannot use."""
    chips, maxima = config["chips"], config["max_bets"]
    if not isinstance(chips, list) or not all(_is_number(c) for c in chips):
        raise ValueError(f"chips must be a list of numbers, not {chips!r}")
    if not _chips_by_size(chips):
        raise ValueError("the table needs at least one chip of positive value")
    if not isinstance(maxima, list) or len(maxima) < 4 or not all(_is_number(m) for m in maxima):
        raise ValueError(f"max_bets needs at least 4 numbers, not {maxima!r}")
    for name, least in (("history_size", 13), ("light_polls", 0), ("max_rounds", 1)):
        if not _is_count(config[name], least):
            raise ValueError(f"{name} must be a whole number of at least {least}, not {config[name]!r}")
    for name in ("window_seconds", "spin_seconds"):
        if not (_is_number(config[name]) and config[name] >= 0):
            raise ValueError(f"{name} must be a number of seconds, 0 or more, not {config[name]!r}")
    if not (_is_number(config["hiccup_rate"]) and 0 <= config["hiccup_rate"] <= 1):
        raise ValueError(f"hiccup_rate must be a number from 0 to 1, not {config['hiccup_rate']!r}")


def format_time(seconds):
    """A duration in whole seconds as "HH:MM:SS" (hours may pass 99)."""
    hours, rest = divmod(int(seconds), 3600)
    minutes, secs = divmod(rest, 60)
    return f"{hours:02d}:{minutes:02d}:{secs:02d}"


def to_cents(amount):
    """An amount of money in whole cents."""
    return round(amount * 100)


def _chips_by_size(chips):
    """The chips of positive value, largest first, one per value in cents."""
    seen = {}
    for chip in chips:
        value = to_cents(chip)
        if value > 0 and value not in seen:
            seen[value] = chip
    return sorted(seen.items(), reverse=True)


def _largest_first(target, chips):
    counts = []
    for value, chip in chips:
        n, target = divmod(target, value)
        if n:
            counts.append((chip, n))
    return counts, target


def _fewest_chips(target, chips):
    """Fewest chips making up exactly `target` cents, or None."""
    if target > EXACT_SEARCH_LIMIT:
        return None
    best = [0] + [None] * target
    last = [None] * (target + 1)
    for amount in range(1, target + 1):
        for value, chip in chips:
            if value <= amount and best[amount - value] is not None:
                if best[amount] is None or best[amount - value] + 1 < best[amount]:
                    best[amount] = best[amount - value] + 1
                    last[amount] = (value, chip)
    if best[target] is None:
        return None
    counts = {}
    while target:
        value, chip = last[target]
        counts[value] = counts.get(value, 0) + 1
        target -= value
    return [(chip, counts[value]) for value, chip in chips if value in counts]


def _split_cents(target, ordered):
    """Chip counts [(chip, n), ...], largest first, that make up exactly
    `target` cents with the chips `ordered` (as `_chips_by_size` gives them),
    or None when they cannot."""
    if target <= 0:
        return []
    counts, rest = _largest_first(target, ordered)
    if rest == 0:
        return counts
    return _fewest_chips(target, ordered)


def split_exactly(amount, chips):
    """Chip counts [(chip, n), ...], largest first, that make up exactly
    `amount`, or None when the chips cannot."""
    return _split_cents(to_cents(amount), _chips_by_size(chips))


def combination(amount, chips):
    """The chips for one position's `amount`: a dict chip -> count (int),
    largest chip first, keys being the table's own chip objects.

    Takes the largest chips first; when that leaves a remainder the fewest
    chips that make the amount exactly are used instead, and when no split is
    exact the largest-first split stands, short of the remainder.
    """
    exact = split_exactly(amount, chips)
    if exact is None:
        exact, _ = _largest_first(to_cents(amount), _chips_by_size(chips))
    return dict(exact)


def _clicks(counts, positions):
    """Chip selections plus position clicks to lay `counts` on every position
    in one go (each chip selected once, then placed everywhere)."""
    return len(counts) + positions * sum(n for _, n in counts)


def chip_plan(amount, chips, positions):
    """How to lay `amount` evenly on `positions` positions with the double
    button: OLD_WAY, or a pair (bets, doubles).

    A plan places bets[i] (a chip) on every position at step i, then presses
    double doubles[i] times; its chips, doubled as pressed, add up to
    `amount`.  A plan is given only when it takes fewer actions than laying
    the whole share chip by chip, so OLD_WAY comes back when the share per
    position is a small chip combination already, or cannot be split evenly.
    """
    total = to_cents(amount)
    if positions <= 0 or total <= 0 or total % positions:
        return OLD_WAY
    share = total // positions
    ordered = _chips_by_size(chips)
    direct = _split_cents(share, ordered)
    if not direct:
        return OLD_WAY
    best, best_cost = None, _clicks(direct, positions)
    presses = 1
    while share % (1 << presses) == 0:
        base = _split_cents(share >> presses, ordered)
        if base:
            steps = sum(n for _, n in base)
            cost = steps * (1 + positions) + presses
            if cost < best_cost:
                best, best_cost = (base, presses), cost
        presses += 1
    if best is None:
        return OLD_WAY
    base, presses = best
    bets = [chip for chip, n in base for _ in range(n)]
    doubles = [0] * (len(bets) - 1) + [presses]
    return bets, doubles


def corner_numbers(n):
    """The four numbers of the corner whose lowest number is n."""
    if not (isinstance(n, int) and 1 <= n <= 32 and n % 3 != 0):
        raise ValueError(f"no corner has {n!r} as its lowest number")
    return (n, n + 1, n + 3, n + 4)


def payout(position, result):
    """What one unit on `position` returns, stake included, when `result` wins:
    36 on its number, 9 on a corner holding it, 2 on black; else 0."""
    kind, *where = position
    if kind == "number":
        return 36 if where[0] == result else 0
    if kind == "corner":
        return 9 if result in corner_numbers(where[0]) else 0
    return 2 if result != 0 and result not in RED else 0  # black


def _money(cents):
    return f"{cents / 100:.2f}"


def _position_name(position):
    kind, *where = position
    return f"{kind} {where[0]}" if where else kind


class SimTable:
    """A simulated live table; see the module's text for its behaviour.

    `seed`: seed of the table's own random generator.  `settings`: a path to a
    JSON object file or a dict of settings (keys of `DEFAULTS`); keyword
    options override both.  `clock`: what the table waits with (time(),
    sleep()).  `out_dir`: folder of the log and the saved files (default:
    the stand-in host's output folder).  `progress`: called with one line of
    text each time the table announces a result.
    """

    def __init__(self, seed=7, *, settings=None, clock=None, out_dir=None, progress=None, **options):
        config = dict(DEFAULTS)
        if isinstance(settings, (str, os.PathLike)):
            with open(settings) as f:
                settings = json.load(f)
        for source in (settings or {}), options:
            if not isinstance(source, dict):
                raise ValueError(f"table settings must be a JSON object, not {type(source).__name__}")
            unknown = set(source) - set(DEFAULTS)
            if unknown:
                raise ValueError(f"unknown table settings: {sorted(unknown)} (known: {', '.join(DEFAULTS)})")
            config.update(source)
        check_settings(config)
        self.config = config
        self.chips = list(config["chips"])
        self.maxima = list(config["max_bets"])
        self.clock = clock if clock is not None else VirtualClock()
        self.out_dir = out_dir
        self.progress = progress
        self._rng = random.Random(seed)
        self._hiccups = random.Random(f"{seed}/hiccups")
        self.history = [self._rng.randrange(37) for _ in range(config["history_size"])]
        self.round = 1
        self.open = True
        self.opened_at = self.clock.time()
        self.closed_at = None
        self.light_left = config["light_polls"]
        self.selected = None  # (cents, chip) of the selected chip
        self.actions = []  # chips of this round, one dict position -> cents per action
        self.locked = {}  # what lay on the table when this round closed
        self.last_stake = {}  # the last round's stake, for repeat
        self.staked_cents = 0
        self.returned_cents = 0
        self.saved_balances = []
        self.records = []
        self.emails = []
        self._log_file = None
        self._started = self.clock.time()

    @property
    def rounds_played(self):
        """Rounds whose result the table has announced."""
        return len(self.history) - self.config["history_size"]

    # -- files ------------------------------------------------------------

    def file_path(self, name):
        if self.out_dir is None:
            return outdir.path(name)
        os.makedirs(self.out_dir, exist_ok=True)
        return os.path.join(self.out_dir, name)

    def log(self, message):
        if self._log_file is None:
            self._log_file = open(self.file_path(LOG_NAME), "w", buffering=1)
        elapsed = format_time(self.clock.time() - self._started)
        self._log_file.write(f"[{elapsed} round {self.round}] {message}\n")

    def close(self):
        if self._log_file is not None:
            self._log_file.close()
            self._log_file = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _write_json(self, name, value):
        path = self.file_path(name)
        with open(path, "w") as f:
            json.dump(value, f, indent=2, default=repr)
        return path

    # -- rounds -----------------------------------------------------------

    def _wait_until(self, moment):
        delay = moment - self.clock.time()
        if delay > 0:
            self.clock.sleep(delay)

    def _hiccup(self):
        return self.config["hiccup_rate"] > 0 and self._hiccups.random() < self.config["hiccup_rate"]

    def _close_round(self, why):
        self.open = False
        self.closed_at = self.clock.time()
        self.locked = self.layout()
        if self.locked:
            self.last_stake = dict(self.locked)
            for position, cents in self.locked.items():
                limit = self._limit(position)
                if limit is not None and cents > to_cents(limit):
                    self.log(f"warning: {_money(cents)} on {_position_name(position)} is above the table maximum {limit}")
        self.actions = []
        stake = sum(self.locked.values())
        self.log(f"{why}; stake on the table {_money(stake)} on {len(self.locked)} positions")

    def _limit(self, position):
        index = {"number": 0, "corner": 3, "black": 6}[position[0]]
        return self.maxima[index] if index < len(self.maxima) else None

    def _open_next_round(self):
        self._wait_until(self.closed_at + self.config["spin_seconds"])
        result = self._rng.randrange(37)
        self.history.insert(0, result)
        staked = sum(self.locked.values())
        returned = sum(cents * payout(position, result) for position, cents in self.locked.items())
        self.staked_cents += staked
        self.returned_cents += returned
        self.log(f"result {result}: staked {_money(staked)}, returned {_money(returned)}")
        if self.progress is not None:
            net = self.returned_cents - self.staked_cents
            self.progress(f"round {self.round} ({format_time(self.clock.time() - self._started)}): result {result}, "
                          f"staked {_money(staked)}, returned {_money(returned)}; the table's net {net / 100:+.2f}")
        self.locked = {}
        if self.round >= self.config["max_rounds"]:
            raise TableClosed(f"the table closed after {self.round} rounds")
        self.round += 1
        self.open = True
        self.opened_at = self.clock.time()

    # -- table state --------------------------------------------------------

    def can_I_bet(self, casino, table):
        if not self.open:
            self._open_next_round()
            return True
        if self._hiccup():
            self._close_round("missed the betting window")
            return False
        return True

    def bet_time_closed(self, casino, table):
        if self.open:
            if self._hiccup():
                self.log("did not see the betting time close")
                return False
            self._wait_until(self.opened_at + self.config["window_seconds"])
            self._close_round("no more bets")
        return True

    def result_check(self, casino, table, k):
        k = operator.index(k)
        if not 1 <= k <= len(self.history):
            raise IndexError(f"result_check: the table shows results 1 to {len(self.history)}, not {k}")
        return self.history[k - 1]

    def is_light(self, casino, table):
        if self.light_left > 0:
            self.light_left -= 1
            return True
        return False

    def mute(self, casino, table):
        self.log("sound muted")

    def speak_message(self):
        self.log("spoken message")

    def max_bets(self, casino, table):
        return list(self.maxima)

    def get_base_units(self, casino, table, currency):
        return list(self.chips)

    # -- chips ------------------------------------------------------------

    def find_best_combination(self, casino, table, currency, amount, version):
        counts = combination(amount, self.chips)
        made = sum(to_cents(chip) * n for chip, n in counts.items())
        short = f" (short of the amount by {_money(to_cents(amount) - made)})" if made != to_cents(amount) else ""
        self.log(f"chips for {amount}: {counts}{short}")
        return counts

    def optimize_bet_placement(self, casino, table, currency, positions, amount, version):
        plan = chip_plan(amount, self.chips, positions)
        self.log(f"plan for {amount} on {positions} positions: {plan}")
        return plan

    def layout(self):
        """What lies on the table now: position -> cents."""
        total = {}
        for action in self.actions:
            for position, cents in action.items():
                total[position] = total.get(position, 0) + cents
        return total

    def _act(self, what, action):
        if not self.open:
            self.log(f"{what} ignored: betting is closed")
            return
        if action:
            self.actions.append(action)

    def _place(self, position):
        if self.selected is None:
            raise RuntimeError("a chip was clicked on the table before any chip was selected")
        cents, chip = self.selected
        self._act(f"chip {chip} on {_position_name(position)}", {position: cents})

    def click_at(self, x, y):
        self.log(f"click at ({x}, {y})")

    def click_at_base_unit(self, casino, table, currency, chip, balance, initial_balance, version):
        cents = to_cents(chip)
        if cents not in {to_cents(c) for c in self.chips}:
            raise ValueError(f"the table has no chip of value {chip!r}")
        self.selected = (cents, chip)

    def click_on_number(self, casino, table, n):
        if not (isinstance(n, int) and 0 <= n <= 36):
            raise ValueError(f"no number {n!r} on the table")
        self._place(("number", n))

    def click_on_square(self, casino, table, n):
        corner_numbers(n)
        self._place(("corner", n))

    def click_on_black(self, casino, table):
        self._place(("black",))

    def click_at_undo(self, casino, table, balance, initial_balance):
        if not self.open:
            self.log("undo ignored: betting is closed")
        elif self.actions:
            self.actions.pop()
            self.log(f"undo: {_money(sum(self.layout().values()))} on the table")

    def click_at_repeat(self, casino, table, initial_balance, version):
        if not self.last_stake:
            self.log("repeat: no previous stake")
        self._act("repeat", dict(self.last_stake))
        self.log(f"repeat: {_money(sum(self.layout().values()))} on the table")

    def click_at_double(self, casino, table, initial_balance, version):
        self._act("double", self.layout())
        self.log(f"double: {_money(sum(self.layout().values()))} on the table")

    # -- records ------------------------------------------------------------

    def format_time(self, seconds):
        return format_time(seconds)

    def save_balance(self, values):
        self.saved_balances.append(list(values))
        self._write_json(BALANCES_NAME, self.saved_balances)

    def save_data(self, record):
        self.records.append(list(record))
        self._write_json(RECORDS_NAME, self.records)

    def send_email(self, casino, table, to_addr, result, currency, base_unit, initial_balance,
                   balance, goal, total_time, variant, from_addr=None):
        self.emails.append({
            "from_addr": from_addr, "to_addr": to_addr, "casino": casino, "table": table,
            "variant": variant, "result": result, "currency": currency, "base_unit": base_unit,
            "initial_balance": initial_balance, "balance": balance, "goal": goal,
            "total_time": total_time,
        })
        self._write_json(EMAILS_NAME, self.emails)
