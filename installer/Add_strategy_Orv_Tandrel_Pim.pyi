"""Importing this module adds the "Orv Tandrel Pim" strategy and its variant
selector to the host's `index.html` and `scripts.js`."""

from os import PathLike
from types import ModuleType
from typing import Any, Collection

# Module globals bound by the module body when it is imported.
os: ModuleType
sys: ModuleType
code1: str
code2: str
code3: str
code4: str
base_path: Any
file_path_html: str
file_path_js: str
__test__: dict[str, Any]

def add_code_after_line(file_path: str | PathLike[str], code_to_add: str, target_line: str) -> None:
    """Inserts `code_to_add` right after the first line that contains `target_line`; reports errors by printing."""

def add_code_after_two_lines(file_path: str | PathLike[str], code_to_add: str, target_line: str) -> None:
    """Inserts `code_to_add` after the anchor line and a copy of the line after it; reports errors by printing."""

def add_code_after_three_lines(file_path: str | PathLike[str], code_to_add: str, target_line: str) -> None:
    """Inserts `code_to_add` after the anchor line and copies of the three lines after it; reports errors by printing."""

def delete_blocks_from_html_file(file_path: str | PathLike[str], start_markers: Collection[str]) -> None:
    """Removes every block that starts at a line holding a marker and ends where its <div> tags balance."""

def delete_blocks_from_js_file(file_path: str | PathLike[str], start_markers: Collection[str]) -> None:
    """Removes every block that starts at a line holding a marker and ends where its braces balance."""
