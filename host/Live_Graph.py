"""Stand-in for the host's module `Live_Graph`: the live statistics window.

There is no window here.  `LiveGraph` keeps what the strategy shows it (the
latest label, balance curve and stake, and every label it was given), and
`run()` writes the curve into the stand-in host's output folder (see
`outdir`) as `live_stats.json` and, drawn against the spin count, as
`live_stats.png`, then returns.  matplotlib is loaded only then, so importing
this module is cheap and has no effect.  Where matplotlib cannot be loaded
(Debian's build serves only Debian's own python3), `run()` writes the JSON
alone and keeps the reason in `png_error`.

The real window has the user's form at hand; here the play script sets
`limits` (an `outcome.Limits`) so that the PNG draws the goal and the
stop-loss floor and its title says what became of the last stake, and
`progress` (a function of one line of text) to hear when a pause starts and
ends.
"""
import json

import outdir
import outcome

PNG_NAME = "live_stats.png"
JSON_NAME = "live_stats.json"
OUTPUT_FILES = (JSON_NAME, PNG_NAME)
PAUSE_PREFIX = "Pause: "

# The LiveGraph created last, so that a caller can find its PNG.
last_graph = None
# The session's limits, when the caller knows them (see the module's text).
limits = None
# Told of each pause's start and end, when set.
progress = None


class LiveGraph:
    def __init__(self, title, variant, icon_path, initial_balance):
        global last_graph
        self.title = title
        self.variant = variant
        self.icon_path = icon_path
        self.initial_balance = initial_balance
        self.label = variant
        self.labels = []
        self.spins = []
        self.balances = []
        self.bet = None
        self.alive_calls = 0
        self.png_path = None
        self.png_error = None
        last_graph = self

    def update_graph(self, label, spins, balances, bet):
        if len(spins) != len(balances):
            raise ValueError(f"update_graph: {len(spins)} spins but {len(balances)} balances")
        self._tell_pause(self.label, label)
        self.label = label
        if not self.labels or self.labels[-1] != label:
            self.labels.append(label)
        self.spins = list(spins)
        self.balances = list(balances)
        self.bet = bet

    def _tell_pause(self, before, after):
        if progress is None:
            return
        was, is_ = str(before).startswith(PAUSE_PREFIX), str(after).startswith(PAUSE_PREFIX)
        if is_ and not was:
            progress(f"pause started: {after[len(PAUSE_PREFIX):]} to wait")
        elif was and not is_:
            progress("pause over: play goes on")

    def keep_alive(self):
        self.alive_calls += 1

    def end_reason(self):
        """Why the session ended (an `outcome` reason), or None without `limits`
        or a curve."""
        if limits is None or not self.balances:
            return None
        return outcome.end_reason(limits, self.balances[-1], self.bet)

    def run(self):
        """Writes the curve as JSON and as a PNG into the output folder; returns
        the PNG's path, or None when no PNG could be drawn (see png_error)."""
        with open(outdir.path(JSON_NAME), "w") as f:
            json.dump({"title": self.title, "variant": self.variant, "label": self.label, "spins": self.spins,
                       "balances": self.balances, "bet": self.bet,
                       "end_reason": self.end_reason()}, f, indent=1, default=repr)
        try:
            from matplotlib.figure import Figure
        except ImportError as e:
            lines = [line.strip() for line in str(e).splitlines() if line.strip()]
            self.png_error = f"matplotlib cannot be loaded: {lines[-1] if lines else type(e).__name__}"
            return None
        figure = Figure(figsize=(9, 5), dpi=100)
        axes = figure.subplots()
        axes.plot(self.spins, self.balances, marker=".", linewidth=1.2, color="tab:blue", label="balance")
        axes.axhline(self.initial_balance, color="grey", linestyle="--", linewidth=1, label="initial balance")
        if limits is not None:
            axes.axhline(limits.target, color="tab:green", linewidth=1.2,
                         label=f"goal {round(limits.target, 2)}")
            axes.axhline(limits.floor, color="tab:red", linewidth=1.2, label=f"stop-loss floor {limits.floor}")
        axes.set_xlabel("spin")
        axes.set_ylabel("balance")
        axes.set_title(self.title_text())
        axes.grid(True, alpha=0.3)
        axes.legend(loc="best")
        figure.tight_layout()
        self.png_path = outdir.path(PNG_NAME)
        figure.savefig(self.png_path)
        return self.png_path

    def title_text(self):
        """The PNG's title: the window, the variant, the last balance and the
        last stake (placed, or refused and why, when `limits` are known)."""
        last = f"{self.balances[-1]}" if self.balances else "none"
        reason = self.end_reason()
        stake = f"last stake {self.bet}" if reason is None else outcome.caption(reason, self.bet)
        return f"{self.title}: {self.variant}\nlast balance {last}, {stake}"
