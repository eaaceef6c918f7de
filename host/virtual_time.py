"""A clock that moves only when slept: a stand-in for the `time` module.

A session played against it sleeps no real time, yet its own measurements
(`time()` at the start and the end) come out as long as the sleeps it made
and the waits the simulated table added.
"""


class VirtualClock:
    """Offers `time()`, `monotonic()`, `perf_counter()` and `sleep()`.

    `now` is the current reading in seconds; `slept` is the total of all
    sleeps so far.  Like `time.sleep`, a negative length raises ValueError.
    """

    def __init__(self, start=1_700_000_000.0):
        self.now = float(start)
        self.slept = 0.0

    def time(self):
        return self.now

    def monotonic(self):
        return self.now

    perf_counter = monotonic

    def sleep(self, seconds):
        if seconds < 0:
            raise ValueError("sleep length must be non-negative")
        self.now += seconds
        self.slept += seconds

    def __repr__(self):
        return f"<VirtualClock now={self.now:.3f} slept={self.slept:.3f}>"
