"""Stand-in for PyAutoGUI: only what the strategy uses, the screen size.

`SCREEN` is the size that `size()` answers; set it to play on another screen.
"""
from collections import namedtuple

Size = namedtuple("Size", "width height")

SCREEN = Size(1920, 1080)


def size():
    """The screen size in pixels, as the pair (width, height)."""
    return SCREEN
