"""The "Orv Tandrel Pim" roulette strategy: one live session through the
host's `Rovanta` operations, a simulator of its 1A ladder, the probability
estimate built on it and the search for the best base unit."""

import datetime as _datetime
from os import PathLike
from types import ModuleType
from typing import Any, Literal, Mapping, Sequence

# Module globals bound by the module body when it is imported.
Rovanta: ModuleType
time: ModuleType
datetime: type[_datetime.datetime]
os: ModuleType
json: ModuleType
random: ModuleType
pyautogui: ModuleType
math: ModuleType
Live_Graph: ModuleType
__test__: dict[str, Any]

def round_to_previous_multiple_of_0_05(number: float, /) -> float:
    """`number` rounded down to a multiple of 0.05, to 2 decimals."""

def round_to_previous_multiple_of_0_5(number: float, /) -> float:
    """`number` rounded down to a multiple of 0.5, to 2 decimals."""

def round_to_next_multiple_of_0_05(number: float, /) -> float:
    """`number` rounded up to a multiple of 0.05, to 2 decimals."""

def round_to_next_multiple_of_0_5(number: float, /) -> float:
    """`number` rounded up to a multiple of 0.5, to 2 decimals."""

def round_to_next_multiple_of_0_16(number: float, /) -> float:
    """`number` rounded up to a multiple of 0.16, to 2 decimals."""

def round_to_next_multiple_of_1_6(number: float, /) -> float:
    """`number` rounded up to a multiple of 1.6, to 2 decimals."""

def round_to_next_multiple_of_0_04(number: float, /) -> float:
    """`number` rounded up to a multiple of 0.04, to 2 decimals."""

def round_to_next_multiple_of_0_4(number: float, /) -> float:
    """`number` rounded up to a multiple of 0.4, to 2 decimals."""

def round_to_next_multiple_of_0_8(number: float, /) -> float:
    """`number` rounded up to a multiple of 0.8, to 2 decimals."""

def nearest_multiple_of_4(base_unit: float, value: float) -> float:
    """`value` rounded up to whole blocks of 4 base units, to 2 decimals."""

def nearest_multiple_of_5(base_unit: float, value: float) -> float:
    """`value` rounded up to whole blocks of 5 base units, to 2 decimals."""

def read_data_from_file(file_path: str | PathLike[str], /) -> Any:
    """The JSON value the settings file holds, or None when the file is empty."""

def process_pause_mins(data: Mapping[str, Any], /) -> tuple[Any, Any, Any, Any]:
    """The form's "pause", "mins", "option_menu_mode" and "option_menu_tandrel_pim" values (None when missing)."""

def Orv_Tandrel_Pim_Strategy(
    casino: str,
    table: str,
    currency: Any,
    base_unit: float,
    initial_balance: float,
    goal: float,
    max_loss: float,
    number: Literal[0] | Sequence[Any],
    to_addr: str,
    version: Any,
    liveStats: object,
) -> None:
    """Plays one live session on the host's table until the goal or a refused stake; `number` 0 reads the settings file."""

def Orv_Tandrel_Pim_Simulator(
    base_unit: float, initial_balance: float, goal: float, max_loss: float
) -> Literal["yes", "no"]:
    """One simulated session of the 1A "Agressive" ladder on random results: "yes" when it reaches the goal."""

def Orv_Tandrel_Pim_Percentage(
    base_unit: float,
    initial_balance: float,
    goal: float,
    max_loss: float,
    reserved: object,
    messages_off: object,
) -> float:
    """Percentage (2 decimals) of 10000 simulated sessions that reach the goal."""

def Orv_Tandrel_Pim_Optimal_Base_Unit(
    casino: str,
    table: str,
    currency: Any,
    initial_balance: float,
    goal: float,
    max_loss: float,
    reserved: object,
) -> tuple[Any, float]:
    """The table's chip (from `Rovanta.get_base_units`) with the highest percentage, and that percentage."""
