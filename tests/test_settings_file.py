"""Reading the host's settings file and picking the four settings out of it."""
import json

import pytest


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
