"""Rewriting a host file never loses it: the new text goes to a new file in
the same folder, which then replaces the old one; on any failure the old file
stays whole and nothing is left behind.  Where a new file cannot take the old
one's place (a folder that refuses it, a FIFO, a second hard link), the file
is rewritten in place.  The new file is never more readable than the old one,
keeps its owner, and one that a killed process left is removed later."""
import builtins
import contextlib
import errno
import os
import pathlib
import shutil
import stat
import subprocess
import sys
import tempfile
import threading

import pytest

from conftest import run_python
from installer_support import MODULE, WRAPPED_FILE_SOURCE, WrappedFile

TEXT = "keep\n<div X>\n{ drop }\n</div>\nanchor\nlast\n"
EDITS = {
    # name: (call, the file's text after it)
    "insertion": (lambda m, path: m.add_code_after_two_lines(path, "\nS\n", "anchor"),
                  "keep\n<div X>\n{ drop }\n</div>\nanchor\nlast\n\nS\nlast\n"),
    "html deletion": (lambda m, path: m.delete_blocks_from_html_file(path, ["X"]), "keep\nanchor\nlast\n"),
    "js deletion": (lambda m, path: m.delete_blocks_from_js_file(path, ["{ drop"]),
                    "keep\n<div X>\n</div>\nanchor\nlast\n"),
}


class _WriteFailsHalfway(WrappedFile):
    """A file opened for writing that writes its first line and then fails."""

    def writelines(self, lines):
        self.file.writelines(list(lines)[:1])
        self.file.flush()
        raise OSError(errno.ENOSPC, "No space left on device")


def _disk_full(monkeypatch, installer):
    def open_(path, mode="r"):
        file = builtins.open(path, mode)
        return file if mode in ("r", "a") else _WriteFailsHalfway(file)

    monkeypatch.setattr(installer, "open", open_, raising=False)
    return "[Errno 28] No space left on device"


def _replace_refused(monkeypatch, installer):
    def replace(src, dst):
        raise PermissionError(errno.EACCES, "Access is denied", dst)

    monkeypatch.setattr(os, "replace", replace)
    return "[Errno 13] Access is denied: '{path}'"


def _no_write_access(monkeypatch, installer):
    def open_(path, mode="r"):
        if mode != "r":
            raise PermissionError(errno.EACCES, "Permission denied", path)
        return builtins.open(path, mode)

    monkeypatch.setattr(installer, "open", open_, raising=False)
    return "[Errno 13] Permission denied: '{path}'"


@pytest.mark.parametrize("edit", EDITS)
@pytest.mark.parametrize("failure", [_disk_full, _replace_refused, _no_write_access])
def test_a_failed_rewrite_leaves_the_old_file_whole(installer, capsys, monkeypatch, tmp_path, edit, failure):
    path = tmp_path / "page.txt"
    path.write_bytes(TEXT.encode())
    message = failure(monkeypatch, installer).format(path=path)
    call, _ = EDITS[edit]
    if edit == "insertion":
        assert call(installer, str(path)) is None
        assert capsys.readouterr().out == f"An error occurred: {message}\n"
    else:
        with pytest.raises(OSError) as info:
            call(installer, str(path))
        assert str(info.value) == message
        assert capsys.readouterr().out == ""
    assert path.read_bytes() == TEXT.encode()
    assert [p.name for p in tmp_path.iterdir()] == ["page.txt"]


@pytest.mark.parametrize("edit", EDITS)
def test_a_completed_rewrite(installer, capsys, tmp_path, edit):
    """Exactly the new text, with the platform's line ends, and nothing else
    in the folder."""
    path = tmp_path / "page.txt"
    path.write_bytes(TEXT.replace("\n", "\r\n").encode())
    call, expected = EDITS[edit]
    assert call(installer, str(path)) is None
    assert capsys.readouterr().out == ""
    assert path.read_bytes() == expected.replace("\n", os.linesep).encode()
    assert [p.name for p in tmp_path.iterdir()] == ["page.txt"]


posix_only = pytest.mark.skipif(os.name != "posix", reason="permission bits and symbolic links of POSIX")


@posix_only
@pytest.mark.parametrize("mode", [0o640, 0o604])
@pytest.mark.parametrize("edit", EDITS)
def test_the_permission_bits_stay(installer, capsys, tmp_path, edit, mode):
    path = tmp_path / "page.txt"
    path.write_text(TEXT)
    os.chmod(path, mode)
    EDITS[edit][0](installer, str(path))
    assert stat.S_IMODE(os.stat(path).st_mode) == mode
    assert path.read_text() == EDITS[edit][1]


@posix_only
@pytest.mark.parametrize("edit", EDITS)
def test_a_link_stays_a_link(installer, capsys, tmp_path, edit):
    (tmp_path / "real").mkdir()
    target = tmp_path / "real" / "page.txt"
    target.write_text(TEXT)
    link = tmp_path / "page.txt"
    link.symlink_to(target)
    EDITS[edit][0](installer, str(link))
    assert link.is_symlink() and target.read_text() == EDITS[edit][1]
    assert sorted(p.name for p in (tmp_path / "real").iterdir()) == ["page.txt"]


@posix_only
@pytest.mark.parametrize("edit", EDITS)
def test_a_read_only_file_is_refused(installer, capsys, folder, edit):
    """The folder would let a new file replace it; the file itself is refused."""
    path = folder / "page.txt"
    path.write_text(TEXT)
    _owned_by_editor(path)
    os.chmod(path, 0o444)
    call, _ = EDITS[edit]
    with _as_user_without_privilege():
        if edit == "insertion":
            call(installer, str(path))
            assert capsys.readouterr().out == f"An error occurred: [Errno 13] Permission denied: {str(path)!r}\n"
        else:
            with pytest.raises(PermissionError):
                call(installer, str(path))
    assert path.read_text() == TEXT and [p.name for p in folder.iterdir()] == ["page.txt"]


# ------------------------------------------- where a new file cannot replace

NOBODY = 65534


@contextlib.contextmanager
def _as_user_without_privilege():
    """The block runs as a user that permission bits bind: as the nobody
    user when the tests run as root (effective ids only, given back after),
    else as the current user."""
    if os.geteuid() != 0:
        yield
        return
    groups = os.getgroups()
    try:
        os.setgroups([])
        os.setegid(NOBODY)
        os.seteuid(NOBODY)
    except PermissionError:
        os.setegid(0)
        os.setgroups(groups)
        pytest.skip("this root may not take another user's ids")
    try:
        yield
    finally:
        os.seteuid(0)
        os.setegid(0)
        os.setgroups(groups)


def _owned_by_editor(*paths):
    """Gives the paths to the user of `_as_user_without_privilege`."""
    if os.geteuid() == 0:
        for path in paths:
            os.chown(path, NOBODY, NOBODY, follow_symlinks=False)


@pytest.fixture
def folder():
    """An empty folder of the editing user that every user may pass through
    (a test's tmp_path lies in a folder only its owner may enter)."""
    base = tempfile.mkdtemp(prefix="orv-rewrite-")
    os.chmod(base, 0o755)
    inner = os.path.join(base, "front")
    os.mkdir(inner)
    _owned_by_editor(inner)
    yield pathlib.Path(inner)
    os.chmod(inner, 0o755)
    shutil.rmtree(base)


def _read_only_folder(folder):
    """A file the editor may write, in a folder that refuses it a new file."""
    path = folder / "page.txt"
    path.write_text(TEXT)
    _owned_by_editor(path)
    os.chmod(folder, 0o555)
    return path, path.read_text


def _someone_elses_file_in_a_sticky_folder(folder):
    """A writable file of another user in a folder like /tmp: a new file may
    be made there, but may not replace that file."""
    if os.geteuid() != 0:
        pytest.skip("making a file of another user needs root")
    os.chown(folder, 0, 0)
    os.chmod(folder, 0o1777)
    path = folder / "page.txt"
    path.write_text(TEXT)
    os.chown(path, NOBODY + 1, NOBODY + 1)
    os.chmod(path, 0o666)
    return path, path.read_text


def _longest_name(folder):
    """A file whose name leaves no room for the new file's longer one."""
    path = folder / ("p" * (os.pathconf(folder, "PC_NAME_MAX") - 4) + ".txt")
    path.write_text(TEXT)
    _owned_by_editor(path)
    return path, path.read_text


def _hard_link(folder):
    path = folder / "page.txt"
    path.write_text(TEXT)
    other = folder / "other name.txt"
    os.link(path, other)
    _owned_by_editor(path)
    return path, lambda: path.read_text() if other.read_text() == path.read_text() else "names differ"


def _fifo(folder):
    """A FIFO, fed with the text by a reader-writer on the other end, which
    then reads back what the edit writes."""
    path = folder / "page.txt"
    os.mkfifo(path)
    _owned_by_editor(path)
    result = []

    def other_end():
        with open(path, "w") as f:
            f.write(TEXT)
        with open(path) as f:
            result.append(f.read())

    thread = threading.Thread(target=other_end, daemon=True)
    thread.start()

    def written():
        thread.join(timeout=30)
        assert stat.S_ISFIFO(os.stat(path).st_mode)
        return result[0]

    return path, written


@posix_only
@pytest.mark.parametrize("case", [_read_only_folder, _someone_elses_file_in_a_sticky_folder, _longest_name,
                                  _hard_link, _fifo],
                         ids=lambda case: case.__name__.strip("_").replace("_", " "))
@pytest.mark.parametrize("edit", EDITS)
def test_rewritten_in_place_where_a_new_file_cannot_replace(installer, capsys, folder, edit, case):
    """The file keeps its identity (and the folder holds nothing more)."""
    path, written = case(folder)
    before = os.lstat(path)
    call, expected = EDITS[edit]
    with _as_user_without_privilege():
        assert call(installer, str(path)) is None
    assert capsys.readouterr().out == ""
    assert written() == expected
    after = os.lstat(path)
    assert (after.st_ino, after.st_uid, after.st_mode) == (before.st_ino, before.st_uid, before.st_mode)
    assert not [p.name for p in folder.iterdir() if p.name.startswith(".")]


@posix_only
@pytest.mark.parametrize("edit", EDITS)
def test_the_owner_stays(installer, capsys, folder, edit):
    if os.geteuid() != 0:
        pytest.skip("giving a file to another user needs root")
    path = folder / "page.txt"
    path.write_text(TEXT)
    os.chown(path, NOBODY, NOBODY + 1)
    EDITS[edit][0](installer, str(path))
    assert (os.stat(path).st_uid, os.stat(path).st_gid) == (NOBODY, NOBODY + 1)
    assert path.read_text() == EDITS[edit][1]


@posix_only
@pytest.mark.parametrize("edit", EDITS)
def test_the_new_file_is_never_more_readable_than_the_old(installer, capsys, monkeypatch, tmp_path, edit):
    """Seen when the new file is created and when it is opened for the text,
    with a umask that would leave a new file open to all."""
    path = tmp_path / "page.txt"
    path.write_text(TEXT)
    os.chmod(path, 0o600)
    seen = []
    real_open = os.open

    def os_open(name, flags, mode=0o777, **kwargs):
        fd = real_open(name, flags, mode, **kwargs)
        if os.path.basename(name).startswith("."):
            seen.append(stat.S_IMODE(os.fstat(fd).st_mode))
        return fd

    def open_(name, mode="r"):
        if os.path.basename(name).startswith("."):
            seen.append(stat.S_IMODE(os.stat(name).st_mode))
        return builtins.open(name, mode)

    monkeypatch.setattr(os, "open", os_open)
    monkeypatch.setattr(installer, "open", open_, raising=False)
    old_umask = os.umask(0)
    try:
        EDITS[edit][0](installer, str(path))
    finally:
        os.umask(old_umask)
    assert len(seen) == 2 and all(mode & ~0o600 == 0 for mode in seen)
    assert stat.S_IMODE(os.stat(path).st_mode) == 0o600 and path.read_text() == EDITS[edit][1]


def _dead_pid():
    child = subprocess.Popen([sys.executable, "-c", ""])
    child.wait()
    return child.pid


@pytest.mark.parametrize("edit", EDITS)
def test_new_files_of_killed_processes_are_removed(installer, capsys, tmp_path, edit):
    """Only those left beside the edited file by processes that are gone."""
    path = tmp_path / "page.txt"
    path.write_text(TEXT)
    dead, alive = _dead_pid(), os.getppid()
    leftovers = [f".page.txt.rewrite-{dead}-1.tmp", f".page.txt.rewrite-{dead}-27.tmp"]
    kept = [f".page.txt.rewrite-{alive}-1.tmp", f".other.txt.rewrite-{dead}-1.tmp",
            f".page.txt.rewrite-{dead}.tmp", f".page.txt.backup-{dead}-1.tmp", "page.txt"]
    for name in leftovers + kept[:-1]:
        (tmp_path / name).write_text("half")
    EDITS[edit][0](installer, str(path))
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(kept)
    assert path.read_text() == EDITS[edit][1]


def test_a_killed_rewrite_is_cleaned_up_by_the_next(installer, capsys, tmp_path):
    """A process killed while it writes the new file leaves it behind; the
    next rewrite of the same file removes it."""
    path = tmp_path / "page.txt"
    path.write_text(TEXT)
    proc = run_python(f"""
import os, signal, sys
sys._MEIPASS = {str(tmp_path / 'nothing here')!r}
import {MODULE} as installer

{WRAPPED_FILE_SOURCE}
class Killed(WrappedFile):
    def writelines(self, lines):
        self.file.write('half')
        self.file.flush()
        os.kill(os.getpid(), signal.SIGKILL)

def open(name, mode='r'):
    file = __builtins__.open(name, mode)
    return file if mode in ('r', 'a') else Killed(file)

installer.open = open
installer.delete_blocks_from_html_file({str(path)!r}, ['X'])
""", check=False)
    assert proc.returncode != 0
    assert len(list(tmp_path.glob(".page.txt.rewrite-*.tmp"))) == 1
    EDITS["js deletion"][0](installer, str(path))
    assert sorted(p.name for p in tmp_path.iterdir()) == ["page.txt"]
    assert path.read_text() == EDITS["js deletion"][1]


# ------------------------------------------------------------- with blocks

class _Failing:
    """A file object whose `operation` raises ValueError and whose closing
    raises OSError."""

    def __init__(self, operation):
        self.operation = operation

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        raise OSError("closing failed")

    def __getattr__(self, name):
        if name != self.operation:
            raise AttributeError(name)

        def fail(*args):
            raise ValueError(f"{name} failed")
        return fail


@pytest.mark.parametrize("mode, operation", [("r", "readlines"), ("w", "writelines")])
@pytest.mark.parametrize("function", ["delete_blocks_from_html_file", "delete_blocks_from_js_file"])
def test_an_error_in_closing_carries_the_one_on_its_way(installer, monkeypatch, tmp_path, function, mode,
                                                         operation):
    """As the with statement chains them."""
    path = tmp_path / "page.txt"
    path.write_text(TEXT)

    def open_(name, how="r"):
        return _Failing(operation) if how == mode else builtins.open(name, how)

    monkeypatch.setattr(installer, "open", open_, raising=False)
    with pytest.raises(OSError, match="^closing failed$") as info:
        getattr(installer, function)(str(path), ["X"])
    context = info.value.__context__
    assert type(context) is ValueError and str(context) == f"{operation} failed"
    assert path.read_text() == TEXT and [p.name for p in tmp_path.iterdir()] == ["page.txt"]


class _Suppressing(_Failing):
    """A file object whose `operation` raises and whose __exit__ answers
    true, which suppresses the error as a with statement does."""

    def __exit__(self, *exc):
        return True


@pytest.mark.parametrize("function", ["delete_blocks_from_html_file", "delete_blocks_from_js_file"])
def test_an_exit_that_suppresses_the_error(installer, monkeypatch, tmp_path, function):
    """Reading suppressed leaves the lines unbound; writing suppressed ends
    the call normally."""
    path = tmp_path / "page.txt"
    path.write_text(TEXT)
    monkeypatch.setattr(installer, "open", lambda name, how="r": _Suppressing("readlines"), raising=False)
    with pytest.raises(UnboundLocalError,
                       match="^cannot access local variable 'lines' where it is not associated with a value$"):
        getattr(installer, function)(str(path), ["X"])

    def open_(name, how="r"):
        return _Suppressing("writelines") if how == "w" else builtins.open(name, how)

    monkeypatch.setattr(installer, "open", open_)
    assert getattr(installer, function)(str(path), ["X"]) is None
    # as the in-place write leaves it: emptied by the opening, nothing written
    assert path.read_text() == "" and [p.name for p in tmp_path.iterdir()] == ["page.txt"]
