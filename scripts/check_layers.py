#!/usr/bin/env python3
"""Holds the C++ folders to their layers.

Each folder may include headers of its own folder and of the folders it
names below it (and, through them, of everything they may include).  A file
that includes a project header from any other folder, or a private header
it is not named for, fails the check: the script names the file, the line
and the include, and exits with 1.

Run from anywhere: python3 scripts/check_layers.py
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folders from the lowest up, each with the folders it uses directly.
LAYERS = [
    ("common", []),
    ("installer", ["common"]),
    ("strategy/core", ["common"]),          # module, entry points, pyops, values
    ("strategy/table", ["strategy/core"]),  # number sets, corners, edge positions
    ("strategy/estimates", ["strategy/table"]),
    ("strategy/helpers", ["strategy/core"]),
    ("strategy/state", ["strategy/core"]),
    ("strategy/host", ["strategy/state"]),
    ("strategy/placement", ["strategy/host", "strategy/table"]),
    ("strategy/cycle", ["strategy/host"]),  # the per-spin cycle and its hook interface
    ("strategy/variants", ["strategy/cycle", "strategy/placement"]),
    ("strategy/session", ["strategy/variants"]),  # stages, dispatch, entry point
    ("strategy", ["strategy/session", "strategy/estimates", "strategy/helpers"]),  # the module body
]

# Headers that only the named files may include.
PRIVATE_HEADERS = {
    "strategy/session/dispatch.hpp": {"strategy/session/entry.cpp"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc")


def allowed_folders():
    """Each folder's set of folders it may include from (itself included)."""
    direct = dict(LAYERS)
    allowed = {}
    for folder, _ in LAYERS:  # lower folders come first, so theirs are known
        reach = {folder}
        for below in direct[folder]:
            reach |= allowed[below]
        allowed[folder] = reach
    return allowed


def folder_of(path):
    """The layer folder a repository path belongs to, or None."""
    folder = os.path.dirname(path)
    return folder if folder in dict(LAYERS) else None


def violations():
    allowed = allowed_folders()
    found = []
    for top in sorted({folder.split("/")[0] for folder, _ in LAYERS}):
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), ROOT).replace(os.sep, "/")
                folder = folder_of(path)
                if folder is None:
                    found.append(f"{path}: lies outside every listed folder")
                    continue
                with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        header = match.group(1)
                        target = os.path.dirname(header)
                        if target not in allowed[folder]:
                            found.append(f"{path}:{number}: includes {header}, from a folder it may not use")
                        elif path not in PRIVATE_HEADERS.get(header, {path}):
                            found.append(f"{path}:{number}: includes {header}, which only "
                                         f"{', '.join(sorted(PRIVATE_HEADERS[header]))} may include")
    return found


def main():
    print("layers, lowest first:")
    for folder, below in LAYERS:
        print(f"  {folder:<20} uses {', '.join(below) if below else '(nothing)'}")
    found = violations()
    for message in found:
        print(message, file=sys.stderr)
    if found:
        return 1
    print("layering: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
