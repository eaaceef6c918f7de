"""Reading the host's settings file and picking the four settings out of it."""
import json
import textwrap

import pytest

from conftest import run_python


@pytest.fixture
def settings_file(tmp_path):
    path = tmp_path / "form_data.txt"

    def write(content, mode="w"):
        with open(path, mode) as f:
            f.write(content)
        return str(path)

    return write


def test_empty_file_is_none_without_opening(strategy, settings_file, monkeypatch):
    path = settings_file("")
    monkeypatch.setattr(strategy, "json", None)  # would fail if the file were parsed
    assert strategy.read_data_from_file(path) is None


@pytest.mark.parametrize(
    "content, expected",
    [
        ('{"pause": "3", "mins": 2, "option_menu_mode": "Agressive", "x": 1}',
         {"pause": "3", "mins": 2, "option_menu_mode": "Agressive", "x": 1}),
        ("null", None),
        ("[1, 2]", [1, 2]),
        ('"text"', "text"),
        ("3", 3),
    ],
)
def test_file_content_is_decoded_json(strategy, settings_file, content, expected):
    assert strategy.read_data_from_file(settings_file(content)) == expected


@pytest.mark.parametrize("content", [b"\n", b"   ", b'{"pause": ', b"\xef\xbb\xbf{}"])
def test_malformed_content_raises_the_decoding_error(strategy, tmp_path, content):
    # blanks only, a file caught half-written, a UTF-8 byte-order mark (not skipped)
    path = tmp_path / "form_data.txt"
    path.write_bytes(content)
    with pytest.raises(json.JSONDecodeError):
        strategy.read_data_from_file(str(path))


def test_file_is_closed_also_when_parsing_fails(strategy, settings_file, monkeypatch):
    files = []

    class Json:
        @staticmethod
        def load(f):
            files.append(f)
            raise RuntimeError("parse failed")

    path = settings_file("{}")
    monkeypatch.setattr(strategy, "json", Json)  # a module global, looked up at each use
    with pytest.raises(RuntimeError, match="parse failed"):
        strategy.read_data_from_file(path)
    assert len(files) == 1 and files[0].closed and files[0].mode == "r"


class Loader:
    """A json stand-in whose load can break the file's close (by detaching its
    buffer) and fail itself, as a table case asks."""

    def __init__(self, break_close, fail):
        self.break_close, self.fail, self.buffers = break_close, fail, []

    def load(self, f):
        if self.break_close:
            self.buffers.append(f.detach())  # close() then raises ValueError
        if self.fail:
            raise RuntimeError("parse failed")
        return {"pause": 0}


def reference_read(path, json_module):
    """What the interpreter does for `with open(path, "r") as file: data = json.load(file)`."""
    with open(path, "r") as file:
        data = json_module.load(file)
    return data


def outcome(read):
    try:
        return ("value", read())
    except Exception as error:  # the error and its context, by type and text
        context = error.__context__
        return (type(error), str(error), context and (type(context), str(context)))


@pytest.mark.parametrize("break_close, fail", [(True, True), (True, False), (False, True), (False, False)],
                         ids=["both fail: the close error, the parse error as its context",
                              "close fails", "parse fails", "neither"])
def test_the_file_is_closed_as_a_with_block_closes_it(strategy, settings_file, monkeypatch, break_close, fail):
    path = settings_file("{}")
    expected_loader, loader = Loader(break_close, fail), Loader(break_close, fail)
    expected = outcome(lambda: reference_read(path, expected_loader))
    monkeypatch.setattr(strategy, "json", loader)
    assert outcome(lambda: strategy.read_data_from_file(path)) == expected
    for buffer in expected_loader.buffers + loader.buffers:
        buffer.close()
    if break_close and fail:
        assert expected[0] is ValueError and expected[2] == (RuntimeError, "parse failed")


OPENED_FILES = {
    "no __exit__": """
        class Opened:
            def __init__(self, *args):
                self.file = real_open(*args)
            def __enter__(self):
                return self.file
    """,
    "__exit__ swallows the error": """
        class Opened:
            def __init__(self, *args):
                self.file = real_open(*args)
            def __enter__(self):
                return self.file
            def __exit__(self, *exc_info):
                self.file.close()
                return True
    """,
}


@pytest.mark.parametrize("opened, expected", [
    ("no __exit__", "TypeError: 'Opened' object does not support the context manager protocol (missed __exit__ method)"),
    ("__exit__ swallows the error",
     "UnboundLocalError: cannot access local variable 'data' where it is not associated with a value"),
])
def test_files_of_an_open_replaced_before_the_import(tmp_path, opened, expected):
    # The kept open's files are used as the with statement uses them; the
    # decoding always fails.  Compared with the interpreter's own with.
    path = tmp_path / "form_data.txt"
    path.write_text("not json")
    child = run_python("import builtins, json\nreal_open = builtins.open\n" + textwrap.dedent(OPENED_FILES[opened])
                       + textwrap.dedent(f"""
        def outcome(read):
            try:
                return repr(read())
            except Exception as error:
                return f"{{type(error).__name__}}: {{error}}"

        def reference(path):
            with open(path, "r") as file:
                data = json.load(file)
            return data

        builtins.open = Opened
        import Orv_Tandrel_Pim
        print(outcome(lambda: Orv_Tandrel_Pim.read_data_from_file({str(path)!r})))
        print(outcome(lambda: reference({str(path)!r})))
    """))
    assert child.stdout.splitlines() == [expected, expected]


def test_the_builtin_open_kept_at_import_is_used(strategy, settings_file, monkeypatch):
    import builtins

    path = settings_file('{"pause": 0}')
    monkeypatch.setattr(builtins, "open", None)
    assert strategy.read_data_from_file(path) == {"pause": 0}


def test_missing_file_raises_and_creates_nothing(strategy, tmp_path):
    path = tmp_path / "absent" / "form_data.txt"
    with pytest.raises(FileNotFoundError):
        strategy.read_data_from_file(str(path))
    assert not path.parent.exists()


@pytest.mark.parametrize(
    "data, expected",
    [
        ({"pause": "3", "mins": "2", "option_menu_mode": "Conservative", "option_menu_tandrel_pim": "Orv Tandrel Pim 1B"},
         ("3", "2", "Conservative", "Orv Tandrel Pim 1B")),
        ({"option_menu_tandrel_pim": "X", "pause": 3, "extra": 1}, (3, None, None, "X")),
        ({}, (None, None, None, None)),
    ],
)
def test_pause_settings_come_back_unchanged(strategy, data, expected):
    result = strategy.process_pause_mins(data)
    assert type(result) is tuple and result == expected


def test_pause_settings_use_four_separate_get_lookups(strategy):
    seen = []

    class Data:
        def __getattr__(self, attr):
            seen.append(attr)
            return lambda key: seen.append(key) or key.upper()

    assert strategy.process_pause_mins(Data()) == ("PAUSE", "MINS", "OPTION_MENU_MODE", "OPTION_MENU_TANDREL_PIM")
    assert seen == ["get", "pause", "get", "mins", "get", "option_menu_mode", "get", "option_menu_tandrel_pim"]


@pytest.mark.parametrize("data", [[1, 2], "text", 3, True])
def test_pause_settings_need_a_mapping(strategy, data):
    with pytest.raises(AttributeError):
        strategy.process_pause_mins(data)
