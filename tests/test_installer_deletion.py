"""The two deletion functions: marked blocks out of an HTML or JavaScript
file, by the balance of opening over closing tokens from the marker line."""
import os

import pytest

from installer_support import WrappedFile, default_encoding_decodes

HTML, JS = "delete_blocks_from_html_file", "delete_blocks_from_js_file"


def lines(*texts):
    """Lines, each ended by a line feed; a trailing "|" marks a last line
    without one."""
    return [t[:-1] if t.endswith("|") else t + "\n" for t in texts]


def native(text):
    """`text` as a rewrite writes it: every "\n" as the platform's line separator."""
    return text.replace("\n", os.linesep).encode()


# name: (function, lines, markers, indices of the lines kept)
CASES = {
    "no marker line: all kept": (HTML, lines("<div>", "a", "</div>"), ["X"], [0, 1, 2]),
    "no markers at all": (HTML, lines("<div>", "a"), [], [0, 1]),
    "marker line without tokens goes alone": (HTML, lines("a", "X", "b"), ["X"], [0, 2]),
    "open, plain, close": (HTML, lines("a", "<div X>", "b", "</div>", "c"), ["X"], [0, 4]),
    "nesting 1, 2, 1, 0": (HTML, lines("<div X>", "<div>", "</div>", "</div>", "c"), ["X"], [4]),
    "two opens and a close count 1": (HTML, lines("<div X><div></div>", "</div>", "c"), ["X"], [2]),
    "close then open keeps the balance": (HTML, lines("<div X>", "</div><div>", "</div>", "c"), ["X"], [3]),
    "marker line closing and opening goes alone": (HTML, lines("a", "</div><div X>", "b"), ["X"], [0, 2]),
    "a block that never closes ends with the file": (HTML, lines("a", "<div X>", "b", "c|"), ["X"], [0]),
    "a negative balance ends the block on its line": (HTML, lines("<div X>", "</div></div>", "c"), ["X"], [2]),
    "a marker inside a block restarts the balance": (
        HTML, lines("<div X>", "<div>", "<div X>", "</div>", "after", "</div>"), ["X"], [4, 5]),
    "whole lines go": (HTML, lines("keep", "before <div X> after", "in</div> tail", "keep"), ["X"], [0, 3]),
    "tokens are plain, case-sensitive substrings": (
        HTML, lines("<div X>", "<DIV>", "</div >", "<divider>", "</div>", "</div>", "c"), ["X"], [6]),
    "a commented token counts": (HTML, lines("<div X>", "<!-- </div> -->", "c"), ["X"], [2]),
    "markers match case and spaces": (HTML, lines("x", "X ", "x"), ["X  ", "x "], [0, 1, 2]),
    "an empty marker takes every line": (HTML, lines("<div>", "a", "</div>"), ["Q", ""], []),
    "a marker ending in a line feed misses an unended last line": (HTML, lines("a", "X|"), ["X\n"], [0, 1]),
    "a marker ending in a line feed": (HTML, lines("X", "a"), ["X\n"], [1]),
    "a marker with a carriage return matches nothing": (HTML, lines("X", "a"), ["X\r\n"], [0, 1]),
    "no marker spans two lines": (HTML, lines("X", "Y"), ["X\nY"], [0, 1]),
    "a string: each character a marker": (HTML, lines("abc", "x", "yz", "q"), "zq", [0, 1]),
    "a tuple": (HTML, lines("a", "b", "c"), ("c", "a"), [1]),
    # a one-shot iterator is shared by the lines: the first line uses up "A",
    # the second "B", the third the rest; the fourth starts no block
    "a one-shot iterator": (HTML, lines("A", "B", "x", "C"), iter(["A", "B", "C", "D"]), [2, 3]),
    "a non-string marker never reached": (HTML, lines("A", "A"), ["A", 5], []),
    "function block": (JS, lines("a();", "function f() {", "  if (x) {", "  }", "}", "b();"), ["function f"],
                       [0, 5]),
    "marker line without a brace goes alone": (JS, lines("// f", "function f()", "{", "}", "z"), ["// f"],
                                               [1, 2, 3, 4]),
    "else between braces": (JS, lines("if (X) {", "} else {", "}", "z"), ["X"], [3]),
    "braces in strings count": (JS, lines("var X = {", "  s: '{',", "};", "}", "z"), ["X"], [4]),
    "a brace in a comment cancels the marker line's": (JS, lines("f(X) { // }", "g();", "}"), ["X"], [1, 2]),
    "a template placeholder changes nothing": (JS, lines("X {", "`${a}`", "}", "z"), ["X"], [3]),
    "an unmatched brace in a string runs on": (JS, lines("X {", "s = '{';", "}", "z", "}", "w"), ["X"], [5]),
}


@pytest.mark.parametrize("name, content, markers, kept", CASES.values(), ids=CASES.keys())
def test_blocks(installer, capsys, tmp_path, name, content, markers, kept):
    path = tmp_path / "page.txt"
    path.write_bytes("".join(content).encode())
    assert getattr(installer, name)(str(path), markers) is None
    assert capsys.readouterr().out == ""
    assert path.read_bytes() == native("".join(content[i] for i in kept))


@pytest.mark.parametrize("name", [HTML, JS])
def test_a_file_without_lines_never_looks_at_the_markers(installer, tmp_path, name):
    path = tmp_path / "empty.txt"
    path.write_bytes(b"")
    assert getattr(installer, name)(str(path), 5) is None  # 5 is not even iterable
    assert path.read_bytes() == b""


@pytest.mark.parametrize("name", [HTML, JS])
def test_rewritten_with_the_platform_line_ends(installer, tmp_path, name):
    path = tmp_path / "page.txt"
    path.write_bytes(b"keep\r\ndrop\r\nlast\rend")
    getattr(installer, name)(str(path), ["drop"])
    assert path.read_bytes() == native("keep\nlast\nend")


def _stop_before_the_first_marker():
    raise StopIteration
    yield  # makes this a generator


class _Markers:
    """Markers whose iteration is a new generator each time."""

    def __iter__(self):
        return _stop_before_the_first_marker()


@pytest.mark.parametrize("name", [HTML, JS])
@pytest.mark.parametrize("content, markers, error, message", [
    (None, ["x"], FileNotFoundError, r"No such file or directory"),
    (b"a\n", 5, TypeError, r"^'int' object is not iterable$"),
    (b"a\nb\n", ["b", 5], TypeError, r"^'in <string>' requires string as left operand, not int$"),
    (b"a\n", [b"a"], TypeError, r"^'in <string>' requires string as left operand, not bytes$"),
    (b"a\n", _Markers(), RuntimeError, r"^generator raised StopIteration$"),
    (b"a \xff\n", ["a"], UnicodeDecodeError, r"can't decode byte 0xff"),
])
def test_errors_reach_the_caller_and_leave_the_file(installer, capsys, tmp_path, name, content, markers, error,
                                                   message):
    if content is not None and error is UnicodeDecodeError and default_encoding_decodes(content):
        pytest.skip("the default encoding decodes every byte")
    path = tmp_path / "page.txt"
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(error, match=message):
        getattr(installer, name)(str(path), markers)
    assert capsys.readouterr().out == ""
    assert (path.read_bytes() if path.exists() else None) == content
    assert sorted(p.name for p in tmp_path.iterdir()) == ([] if content is None else ["page.txt"])


class _IterRaisesStop:
    """Markers whose iteration cannot even start."""

    def __iter__(self):
        raise StopIteration("no markers")


class _Line(str):
    """A line whose containment test raises StopIteration."""

    def __contains__(self, marker):
        raise StopIteration("no test")


class _LinesOf(WrappedFile):
    """A file object whose readlines gives `_Line`s."""

    def readlines(self):
        return [_Line(line) for line in self.file.readlines()]


@pytest.mark.parametrize("name", [HTML, JS])
@pytest.mark.parametrize("where", ["starting the iteration", "the containment test"])
def test_a_stop_iteration_in_the_marker_test_leaves_it_as_runtime_error(installer, monkeypatch, tmp_path, name,
                                                                       where):
    """The marker test is a generator over the markers: a StopIteration that
    arises in it reaches the caller as the generator hands it on, caused by
    the StopIteration."""
    path = tmp_path / "page.txt"
    path.write_bytes(b"a\n")
    markers = ["a"]
    if where == "starting the iteration":
        markers = _IterRaisesStop()
    else:
        def open_(file, mode="r"):
            return _LinesOf(open(file, mode)) if mode == "r" else open(file, mode)
        monkeypatch.setattr(installer, "open", open_, raising=False)
    with pytest.raises(RuntimeError, match="^generator raised StopIteration$") as info:
        getattr(installer, name)(str(path), markers)
    cause = info.value.__cause__
    assert type(cause) is StopIteration and str(cause) in ("no markers", "no test")
    assert info.value.__context__ is cause and info.value.__suppress_context__
    assert path.read_bytes() == b"a\n"


def test_keywords_in_any_order(installer, tmp_path):
    path = tmp_path / "page.txt"
    path.write_text("a\n<div X>\n</div>\nb\n")
    assert installer.delete_blocks_from_html_file(start_markers=["X"], file_path=str(path)) is None
    assert path.read_bytes() == native("a\nb\n")
