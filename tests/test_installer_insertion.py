"""The three insertion functions: a snippet after the first line that holds
the anchor, the missing-anchor and error lines, and what they catch."""
import builtins
import os

import pytest

from installer_support import default_encoding_decodes

S = "\nS\n"  # a snippet on a line of its own
SIX = "L1\nL2 anchor\nL3\nL4\nL5\nL6\n"
MISSING = "Target line 'anchor' not found in file. Code not added.\n"
AFTER_LINE, TWO, THREE = "add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines"


def edit(installer, capsys, path, name, content, code, target):
    """Writes `content` (bytes as they are, str with "\n" line ends) to `path`,
    calls the function by position, and returns (result, file bytes, printed)."""
    if content is not None:
        path.write_bytes(content if isinstance(content, bytes) else content.encode())
    result = getattr(installer, name)(str(path), code, target)
    data = path.read_bytes() if path.exists() else None
    return result, data, capsys.readouterr().out


def native(text):
    """`text` as a rewrite writes it: every "\n" as the platform's line separator."""
    return text.replace("\n", os.linesep).encode()


# (function, file content, code_to_add, target_line, new content or None when unchanged, printed)
CASES = {
    # the six-line example, each member
    "six lines, after line": (AFTER_LINE, SIX, S, "anchor", "L1\nL2 anchor\nS\nL3\nL4\nL5\nL6\n", ""),
    "six lines, two lines": (TWO, SIX, S, "anchor", "L1\nL2 anchor\nL3\n\nS\nL3\nL4\nL5\nL6\n", ""),
    "six lines, three lines": (THREE, SIX, S, "anchor",
                               "L1\nL2 anchor\nL3\nL4\nL5\n\nS\nL3\nL4\nL5\nL6\n", ""),
    # the three-line example: fewer lines than the member copies
    "three lines, three lines": (THREE, "L1\nL2 anchor\nL3\n", S, "anchor", "L1\nL2 anchor\nL3\n\nS\nL3\n", ""),
    "anchor third-last, three lines": (THREE, "a anchor\nb\nc\n", S, "anchor", "a anchor\nb\nc\n\nS\nb\nc\n", ""),
    # other line separators read as "\n" and are written as the platform's
    "CR LF": (AFTER_LINE, b"L1\r\nL2 anchor\r\nL3\r\n", S, "anchor", "L1\nL2 anchor\nS\nL3\n", ""),
    "lone CR": (TWO, b"L1\rL2 anchor\rL3\r", S, "anchor", "L1\nL2 anchor\nL3\n\nS\nL3\n", ""),
    # missing anchors: nothing written
    "empty file": (AFTER_LINE, "", S, "anchor", None, MISSING),
    "no anchor, CR LF kept": (THREE, b"a\r\nb\r\n", S, "anchor", None, MISSING),
    "case counts": (TWO, "ANCHOR\n", S, "anchor", None, MISSING),
    "line feed inside the target": (AFTER_LINE, "an\nchor\n", S, "an\nchor", None,
                                    "Target line 'an\nchor' not found in file. Code not added.\n"),
    "target ending in a line feed, last line without one": (AFTER_LINE, "x\nanchor", S, "anchor\n", None,
                                                             "Target line 'anchor\n' not found in file. "
                                                             "Code not added.\n"),
    "target ending in a line feed": (AFTER_LINE, "anchor\nx\n", S, "anchor\n", "anchor\nS\nx\n", ""),
    "non-string target in an empty file": (TWO, "", S, 5, None, "Target line '5' not found in file. "
                                                               "Code not added.\n"),
    # only the first anchor line
    "several anchors": (AFTER_LINE, "anchor 1\nanchor 2\n", S, "anchor", "anchor 1\nS\nanchor 2\n", ""),
    "copied line holds the anchor too": (TWO, "anchor 1\nanchor 2\nz\n", S, "anchor",
                                         "anchor 1\nanchor 2\n\nS\nanchor 2\nz\n", ""),
    "empty target: the first line": (THREE, "a\nb\n", S, "", "a\nb\n\nS\nb\n", ""),
    # add_code_after_line at the anchor line
    "after line, last line without line end": (AFTER_LINE, "x\nanchor", S, "anchor", "x\nanchor\nS\n", ""),
    "after line, snippet continues the line": (AFTER_LINE, "anchor\nx\n", "+S", "anchor", "anchor+Sx\n", ""),
    "after line, empty snippet joins lines": (AFTER_LINE, "anchor\nx\n", "", "anchor", "anchorx\n", ""),
    "after line, empty snippet on the last line": (AFTER_LINE, "x\nanchor\n", "", "anchor", "x\nanchor", ""),
    # the twins at the end of the file
    "two lines, anchor last with line end": (TWO, "x\nanchor\n", S, "anchor", "x\nanchor\n\nS\n", ""),
    "two lines, anchor last without line end": (TWO, "x\nanchor", S, "anchor", "x\nanchor\nS\n", ""),
    "two lines, next line last without line end": (TWO, "anchor\nz", S, "anchor", "anchor\nz\nS\nz", ""),
    "three lines, copied last line without line end": (THREE, "anchor\ny\nz", S, "anchor",
                                                       "anchor\ny\nz\nS\ny\nz", ""),
    "three lines, one-line file": (THREE, "anchor\n", S, "anchor", "anchor\n\nS\n", ""),
}


@pytest.mark.parametrize("name, content, code, target, expected, printed", CASES.values(), ids=CASES.keys())
def test_insertion(installer, capsys, tmp_path, name, content, code, target, expected, printed):
    path = tmp_path / "page.txt"
    result, data, out = edit(installer, capsys, path, name, content, code, target)
    assert result is None and out == printed
    if expected is None:
        assert data == (content if isinstance(content, bytes) else content.encode())
    else:
        assert data == native(expected)


@pytest.mark.parametrize("name, start, once, twice", [
    (AFTER_LINE, "x\nanchor\ny\n", "x\nanchor\nA\ny\n", "x\nanchor\nB\nA\ny\n"),
    (TWO, "anchor\nz\n", "anchor\nz\n\nA\nz\n", "anchor\nz\n\nB\nz\n\nA\nz\n"),
])
def test_a_second_call_inserts_again_at_the_same_anchor(installer, capsys, tmp_path, name, start, once, twice):
    path = tmp_path / "page.txt"
    assert edit(installer, capsys, path, name, start, "\nA\n", "anchor")[1] == native(once)
    assert edit(installer, capsys, path, name, None, "\nB\n", "anchor")[1] == native(twice)


def test_keywords_in_any_order_act_as_positions(installer, capsys, tmp_path):
    path = tmp_path / "page.txt"
    path.write_text(SIX)
    assert installer.add_code_after_three_lines(target_line="anchor", file_path=str(path), code_to_add=S) is None
    assert path.read_bytes() == native("L1\nL2 anchor\nL3\nL4\nL5\n\nS\nL3\nL4\nL5\nL6\n")
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("name", [AFTER_LINE, TWO, THREE])
@pytest.mark.parametrize("content, code, target, message", [
    (None, S, "anchor", "[Errno 2] No such file or directory: '{path}'"),
    ("a\n", S, 5, "'in <string>' requires string as left operand, not int"),
    ("anchor\n", 5, "anchor", "write() argument must be str, not int"),
    (b"anchor \xff\n", S, "anchor", None),  # not text in the default encoding
])
def test_errors_become_the_error_line(installer, capsys, tmp_path, name, content, code, target, message):
    if message is None and default_encoding_decodes(content):
        pytest.skip("the default encoding decodes every byte")
    path = tmp_path / "page.txt"
    result, data, out = edit(installer, capsys, path, name, content, code, target)
    assert result is None
    if message is None:
        assert out.startswith("An error occurred: ") and "codec can't decode byte 0xff" in out
    else:
        assert out == "An error occurred: " + message.format(path=path) + "\n"
    # the old file is whole, and no file is left behind or created
    assert data == (None if content is None else content if isinstance(content, bytes) else content.encode())
    assert sorted(p.name for p in tmp_path.iterdir()) == ([] if content is None else ["page.txt"])


class _Stdout:
    """A console whose write fails for lines that start with `prefix`."""

    def __init__(self, prefix, error):
        self.prefix, self.error, self.text = prefix, error, ""

    def write(self, text):
        if text.startswith(self.prefix):
            raise self.error
        self.text += text

    def flush(self):
        pass


def test_a_failing_missing_anchor_print_becomes_the_error_line(installer, tmp_path, monkeypatch):
    path = tmp_path / "page.txt"
    path.write_text("nothing\n")
    console = _Stdout("Target line", ValueError("console closed"))
    monkeypatch.setattr("sys.stdout", console)
    assert installer.add_code_after_line(str(path), S, "anchor") is None
    assert console.text == "An error occurred: console closed\n"


def test_a_failing_error_line_print_reaches_the_caller(installer, tmp_path, monkeypatch):
    monkeypatch.setattr("sys.stdout", _Stdout("An error occurred", ValueError("console closed")))
    with pytest.raises(ValueError, match="console closed") as info:
        installer.add_code_after_two_lines(str(tmp_path / "missing.txt"), S, "anchor")
    assert isinstance(info.value.__context__, FileNotFoundError)


@pytest.mark.parametrize("error", [KeyboardInterrupt, SystemExit, GeneratorExit])
@pytest.mark.parametrize("name", [AFTER_LINE, THREE])
def test_exceptions_outside_exception_are_not_caught(installer, capsys, tmp_path, monkeypatch, name, error):
    path = tmp_path / "page.txt"
    path.write_text(SIX)

    def interrupted_open(*args):
        raise error("stop")

    monkeypatch.setattr(installer, "open", interrupted_open, raising=False)
    with pytest.raises(error):
        getattr(installer, name)(str(path), S, "anchor")
    assert capsys.readouterr().out == ""
    assert path.read_text() == SIX


class _Recorder:
    def __init__(self):
        self.lines = []

    def __call__(self, *args):
        self.lines.append(args)


@pytest.mark.parametrize("where", ["module", "builtins"])
def test_print_is_looked_up_at_each_use(installer, capsys, tmp_path, monkeypatch, where):
    """The module's own `print` first, else the builtins' one of the moment."""
    path = tmp_path / "page.txt"
    path.write_text("nothing\n")
    installer.add_code_after_line(str(path), S, "anchor")  # an earlier print
    assert capsys.readouterr().out == MISSING
    recorder = _Recorder()
    if where == "module":
        monkeypatch.setattr(installer, "print", recorder, raising=False)
    else:
        monkeypatch.setattr(builtins, "print", recorder)
    installer.add_code_after_two_lines(str(path), S, "anchor")
    installer.add_code_after_three_lines(str(tmp_path / "missing.txt"), S, "anchor")
    assert recorder.lines == [(MISSING[:-1],),
                              (f"An error occurred: [Errno 2] No such file or directory: "
                               f"{str(tmp_path / 'missing.txt')!r}",)]
    assert capsys.readouterr().out == ""


class _Shown(Exception):
    def __str__(self):
        return "its str"

    def __format__(self, spec):
        return f"formatted with {spec!r}"


def test_the_error_line_formats_the_exception(installer, capsys, tmp_path, monkeypatch):
    """As the f-string of the error line does: format(e, "")."""
    def open_(*args):
        raise _Shown()

    monkeypatch.setattr(installer, "open", open_, raising=False)
    installer.add_code_after_line(str(tmp_path / "page.txt"), S, "anchor")
    assert capsys.readouterr().out == "An error occurred: formatted with ''\n"
