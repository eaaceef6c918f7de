"""Where the stand-in host writes its files: session records, report, table
log and the balance PNG.

The folder is `OUTPUT_DIR` when a caller (the play script) has set it, else
the environment variable ORV_OUTPUT_DIR, else ./out.  Nothing is created at
import; `path()` creates the folder on first use.
"""
import os

OUTPUT_DIR = None


def folder():
    """The output folder (not created)."""
    return os.path.abspath(OUTPUT_DIR or os.environ.get("ORV_OUTPUT_DIR") or "out")


def path(*parts):
    """The path of a file in the output folder, which is created if missing."""
    base = folder()
    os.makedirs(base, exist_ok=True)
    return os.path.join(base, *parts)
