"""Rewriting a host file never loses it: the new text goes to a new file in
the same folder, which then replaces the old one; on any failure the old file
stays whole and nothing is left behind."""
import builtins
import errno
import os
import stat

import pytest


TEXT = "keep\n<div X>\n{ drop }\n</div>\nanchor\nlast\n"
EDITS = {
    # name: (call, the file's text after it)
    "insertion": (lambda m, path: m.add_code_after_two_lines(path, "\nS\n", "anchor"),
                  "keep\n<div X>\n{ drop }\n</div>\nanchor\nlast\n\nS\nlast\n"),
    "html deletion": (lambda m, path: m.delete_blocks_from_html_file(path, ["X"]), "keep\nanchor\nlast\n"),
    "js deletion": (lambda m, path: m.delete_blocks_from_js_file(path, ["{ drop"]),
                    "keep\n<div X>\n</div>\nanchor\nlast\n"),
}


class _WriteFailsHalfway:
    """A file opened for writing that writes its first line and then fails."""

    def __init__(self, file):
        self.file = file

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.file.close()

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
@pytest.mark.skipif(hasattr(os, "geteuid") and os.geteuid() == 0, reason="root may write a read-only file")
@pytest.mark.parametrize("edit", EDITS)
def test_a_read_only_file_is_refused(installer, capsys, tmp_path, edit):
    """The folder would let a new file replace it; the file itself is refused."""
    path = tmp_path / "page.txt"
    path.write_text(TEXT)
    os.chmod(path, 0o444)
    call, _ = EDITS[edit]
    if edit == "insertion":
        call(installer, str(path))
        assert capsys.readouterr().out == f"An error occurred: [Errno 13] Permission denied: {str(path)!r}\n"
    else:
        with pytest.raises(PermissionError):
            call(installer, str(path))
    assert path.read_text() == TEXT and [p.name for p in tmp_path.iterdir()] == ["page.txt"]
