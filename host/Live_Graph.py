"""Stand-in for the host's module `Live_Graph`: the live statistics window.

There is no window here.  `LiveGraph` keeps what the strategy shows it (the
latest label, balance curve and stake, and every label it was given), and
`run()` writes the curve into the stand-in host's output folder (see
`outdir`) as `live_stats.json` and, drawn against the spin count, as
`live_stats.png`, then returns.  matplotlib is loaded only then, so importing
this module is cheap and has no effect.  Where matplotlib cannot be loaded
(Debian's build serves only Debian's own python3), `run()` writes the JSON
alone and keeps the reason in `png_error`.
"""
import json

import outdir

PNG_NAME = "live_stats.png"
JSON_NAME = "live_stats.json"

# The LiveGraph created last, so that a caller can find its PNG.
last_graph = None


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
        self.label = label
        if not self.labels or self.labels[-1] != label:
            self.labels.append(label)
        self.spins = list(spins)
        self.balances = list(balances)
        self.bet = bet

    def keep_alive(self):
        self.alive_calls += 1

    def run(self):
        """Writes the curve as JSON and as a PNG into the output folder; returns
        the PNG's path, or None when no PNG could be drawn (see png_error)."""
        with open(outdir.path(JSON_NAME), "w") as f:
            json.dump({"title": self.title, "variant": self.variant, "label": self.label, "spins": self.spins,
                       "balances": self.balances, "bet": self.bet}, f, indent=1, default=repr)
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
        axes.set_xlabel("spin")
        axes.set_ylabel("balance")
        last = f"{self.balances[-1]}" if self.balances else "none"
        axes.set_title(f"{self.title}: {self.variant} (last balance {last}, last stake {self.bet})")
        axes.grid(True, alpha=0.3)
        axes.legend(loc="best")
        figure.tight_layout()
        self.png_path = outdir.path(PNG_NAME)
        figure.savefig(self.png_path)
        return self.png_path
