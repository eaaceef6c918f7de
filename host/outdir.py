"""Where the stand-in host writes its files: session records, report, table
log and the balance PNG.

The folder is `OUTPUT_DIR` when a caller (the play script) has set it, else
the environment variable ORV_OUTPUT_DIR, else ./out.  Nothing is created at
import; `path()` creates the folder on first use, and `prepare()` makes it
ready for a new run.
"""
import os
import tempfile

OUTPUT_DIR = None


def folder():
    """The output folder (not created)."""
    return os.path.abspath(OUTPUT_DIR or os.environ.get("ORV_OUTPUT_DIR") or "out")


def path(*parts):
    """The path of a file in the output folder, which is created if missing."""
    base = folder()
    os.makedirs(base, exist_ok=True)
    return os.path.join(base, *parts)


class FolderError(Exception):
    """The output folder cannot take this run's files (the message says why)."""


def prepare(owned):
    """Makes the output folder ready for a new run and returns it: creates it,
    checks that a file can be written in it, and removes the files named in
    `owned` (paths inside the folder) that an earlier run left there, so that
    whatever is there afterwards was written by this run.  Other files are left
    alone.  Raises FolderError when the folder cannot be used."""
    base = folder()
    if os.path.exists(base) and not os.path.isdir(base):
        raise FolderError(f"the output folder {base} is a file")
    try:
        os.makedirs(base, exist_ok=True)
        with tempfile.TemporaryFile(dir=base):
            pass
        for name in owned:
            stale = os.path.join(base, name)
            if os.path.isfile(stale) or os.path.islink(stale):
                os.remove(stale)
    except OSError as e:
        raise FolderError(f"cannot write in the output folder {base}: {e.strerror or e}") from e
    return base
