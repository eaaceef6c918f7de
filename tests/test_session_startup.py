"""Start-up of a live session: the settings (from the call, or acquired from
the host's settings file), the screen, the money values, the table maxima,
the light-table wait, the live window and the dispatch to a play loop."""
import contextlib
import json
import os
import threading

import pytest

from recording_host import ScriptExhausted
from session_trace import A1, AGRESSIVE, B1, CONSERVATIVE, UNREAD, Road, opened, play, script

ROAD = Road(1000.0)
SETTINGS = {"pause": 0, "mins": 0, "option_menu_mode": AGRESSIVE, "option_menu_tandrel_pim": "Orv Tandrel Pim 2C"}


@pytest.fixture
def appdata(tmp_path, monkeypatch):
    """APPDATA pointing at an empty folder; returns the settings file's path."""
    monkeypatch.setenv("APPDATA", str(tmp_path / "AppData" / "Roaming"))
    return tmp_path / "AppData" / "Roaming" / "Quintaro_Roulette" / "form_data.txt"


def write_settings(path, content):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(content if isinstance(content, str) else json.dumps(content))


def from_file(strategy, **options):
    """A session whose settings come from the file (settings argument 0)."""
    return play(strategy, ROAD, settings=0, **options)


def variant_played(host):
    return host.calls("save_data")[0].args[0][2]


# ---------------------------------------------------------------------------
# The settings file

def test_a_settings_list_from_the_host_touches_no_file(strategy, make_host, appdata):
    make_host()
    play(strategy, Road(100.0, variant="Orv Tandrel Pim 2C"), settings=[2, 5, AGRESSIVE, "Orv Tandrel Pim 2C"])
    assert not os.path.exists(os.path.dirname(os.path.dirname(appdata)))


def test_settings_file_with_data_at_entry_is_used_and_emptied(strategy, make_host, appdata):
    write_settings(appdata, SETTINGS)
    host = make_host()
    from_file(strategy)
    assert variant_played(host) == "Orv Tandrel Pim 2C"
    assert appdata.read_text() == ""


def test_folder_is_created_with_its_parents_and_a_missing_file_raises(strategy, make_host, appdata):
    host = make_host()
    with pytest.raises(FileNotFoundError):
        from_file(strategy)
    assert appdata.parent.is_dir() and not appdata.exists()
    assert host.trace == []


def test_without_appdata_joining_the_path_fails(strategy, make_host, monkeypatch):
    monkeypatch.delenv("APPDATA", raising=False)
    make_host()
    with pytest.raises(TypeError):
        from_file(strategy)


def test_empty_file_written_later_by_another_thread(strategy, make_host, appdata, monkeypatch):
    # The front end writes the file only after the session has emptied it
    # and begun to poll; what the poll finds stays in the file.
    write_settings(appdata, "")
    polls = []
    polling = threading.Event()
    reader = strategy.read_data_from_file

    def counting_reader(path):
        polls.append(path)
        if len(polls) == 2:  # the first read of the poll, after the emptying
            polling.set()
        return reader(path)

    def front_end():
        polling.wait(10)
        staged = appdata.with_name("form_data.tmp")
        staged.write_text(json.dumps(SETTINGS))
        os.replace(staged, appdata)

    monkeypatch.setattr(strategy, "read_data_from_file", counting_reader)
    writer = threading.Thread(target=front_end)
    writer.start()
    host = make_host()
    from_file(strategy)
    writer.join()
    assert variant_played(host) == "Orv Tandrel Pim 2C"
    assert len(polls) >= 2 and set(polls) == {str(appdata)}
    assert json.loads(appdata.read_text()) == SETTINGS


def test_null_counts_as_empty_and_the_poll_goes_on(strategy, make_host, appdata, monkeypatch):
    # null at entry, null again during the poll, then data: three reads.
    write_settings(appdata, "null")
    reads = []
    reader = strategy.read_data_from_file

    def scripted_front_end(path):
        reads.append(appdata.read_text())
        if len(reads) == 2:
            write_settings(appdata, "null")
        elif len(reads) == 3:
            write_settings(appdata, SETTINGS)
        return reader(path)

    monkeypatch.setattr(strategy, "read_data_from_file", scripted_front_end)
    host = make_host()
    from_file(strategy)
    assert reads == ["null", "", "null"]
    assert variant_played(host) == "Orv Tandrel Pim 2C"


@pytest.mark.parametrize("content", ["{", "\n", '{"pause": '])
def test_malformed_settings_file_raises_before_anything_else(strategy, make_host, appdata, content):
    write_settings(appdata, content)
    host = make_host()
    with pytest.raises(json.JSONDecodeError):
        from_file(strategy)
    assert host.trace == []
    assert appdata.read_text() == content  # the read failed before the emptying


def test_file_caught_half_written_during_the_poll_raises(strategy, make_host, appdata, monkeypatch):
    write_settings(appdata, "")
    reader = strategy.read_data_from_file
    reads = []

    def half_written(path):
        reads.append(path)
        if len(reads) == 2:
            write_settings(appdata, '{"pause": "3", "mi')
        return reader(path)

    monkeypatch.setattr(strategy, "read_data_from_file", half_written)
    make_host()
    with pytest.raises(json.JSONDecodeError):
        from_file(strategy)


# ---------------------------------------------------------------------------
# Normalising the pause count and minutes

def normalised_session(strategy, make_host, appdata, monkeypatch, settings, pauses_at):
    """Four losses and an unread fifth pass of 1A "Agressive", live stats on;
    returns the host and the number of process_pause_mins calls."""
    write_settings(appdata, {"option_menu_mode": AGRESSIVE, "option_menu_tandrel_pim": A1, **settings})
    calls = []
    process = strategy.process_pause_mins
    monkeypatch.setattr(strategy, "process_pause_mins", lambda data: calls.append(data) or process(data))
    passes = [opened(0, pause_resync=i in pauses_at) for i in range(1, 5)] + [opened(UNREAD, 5 in pauses_at)]
    host = make_host(**script(*passes))
    with pytest.raises(ScriptExhausted):
        from_file(strategy, live=True)
    return host, len(calls)


def pause_labels(host):
    """Countdown lengths of the pauses, in order."""
    lengths, count = [], None
    for e in host.trace:
        if e.name == "get_base_units":
            count = 0
        elif e.name == "update_graph" and count is not None:
            if e.args[0].startswith("Pause: "):
                count += 1
            else:
                lengths.append(count)
                count = None
    return lengths


@pytest.mark.parametrize(
    "settings",
    [{"pause": "0", "mins": "not a number"}, {"pause": " ", "mins": None}, {"pause": ""}, {"pause": False},
     {"pause": None, "mins": "5"}, {"pause": 0}, {}],
    ids=["'0'", "blank", "empty", "false", "null", "0", "missing"],
)
def test_no_pause_values_mean_no_pauses_and_minutes_are_not_read(strategy, make_host, appdata, monkeypatch,
                                                                  settings):
    host, calls = normalised_session(strategy, make_host, appdata, monkeypatch, settings, pauses_at=[])
    assert "get_base_units" not in host.names()
    assert calls == 3  # item 0 for the test, item 3, item 2


@pytest.mark.parametrize(
    "settings, pauses_at, lengths",
    [
        ({"pause": "3", "mins": "2"}, [4], [120]),  # strings of digits
        ({"pause": 2, "mins": 1}, [3, 5], [60, 60]),  # numbers
    ],
)
def test_pause_count_and_minutes_are_converted(strategy, make_host, appdata, monkeypatch, settings, pauses_at,
                                                lengths):
    host, calls = normalised_session(strategy, make_host, appdata, monkeypatch, settings, pauses_at)
    assert pause_labels(host) == lengths
    assert calls == 5  # item 0 twice (test, conversion), items 3, 2 and 1


@pytest.mark.parametrize(
    "settings, error",
    [({"pause": "3"}, TypeError), ({"pause": "three", "mins": "2"}, ValueError),
     ({"pause": "2.5", "mins": "2"}, ValueError), ({"pause": "3", "mins": "1.5"}, ValueError)],
)
def test_unconvertible_pause_settings_raise(strategy, make_host, appdata, settings, error):
    write_settings(appdata, {"option_menu_mode": AGRESSIVE, "option_menu_tandrel_pim": A1, **settings})
    host = make_host()
    with pytest.raises(error):
        from_file(strategy)
    assert host.trace == [] and appdata.read_text() == ""


def test_settings_object_without_get_raises(strategy, make_host, appdata):
    write_settings(appdata, [1, 2])
    make_host()
    with pytest.raises(AttributeError):
        from_file(strategy)


# ---------------------------------------------------------------------------
# Screen, money values, table maxima, light table, live window

def test_money_values_are_rounded_and_base_unit_is_not(strategy, make_host):
    # initial_balance 1234.5678 -> 1234.57; the start stake round(20 * 2.555, 2)
    # = 51.1 (not 20 * 2.56), shown by the session end of a variant without a loop.
    host = make_host()
    road = Road(1234.5678, variant="Orv Tandrel Pim 2C")
    play(strategy, road, base_unit=2.555, goal=10.004, max_loss=50.0, live=True)
    host.expect([("size", ()), road.at_table("max_bets"), road.at_table("is_light"),
                 ("LiveGraph", ("Live Stats", road.variant, "assets/Rovanta_logo.ico", 1234.57)),
                 ("update_graph", (road.variant, [0], [1234.57], 0)), ("keep_alive", ()),
                 ("update_graph", (road.variant, [0], [1234.57], 51.1)), ("keep_alive", ())])
    assert host.calls("save_data")[0].args[0][3:8] == [2.555, 1234.57, 10.0, 1234.57, "Tied"]


@pytest.mark.parametrize(
    "answers, error, message",
    [
        ({"size": (1920, 1080, 2)}, ValueError, r"too many values to unpack \(expected 2\)"),
        ({"size": (1920,)}, ValueError, r"not enough values to unpack \(expected 2, got 1\)"),
        ({"max_bets": [[100, 0, 0]]}, IndexError, "list index out of range"),
    ],
)
def test_screen_size_and_table_maxima_shapes(strategy, make_host, answers, error, message):
    host = make_host(answers=answers)
    with pytest.raises(error, match=message):
        play(strategy, ROAD)
    assert "is_light" not in host.names()


def test_light_table_wait(strategy, make_host):
    host = make_host(**script(opened(UNREAD), answers={"is_light": [True, True, True, False]}))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD)
    host.expect([("size", ()), ROAD.at_table("max_bets"), ROAD.at_table("is_light"), ROAD.at_table("mute"),
                 ("speak_message", ()), ("sleep", (7,)), ("speak_message", ()),
                 ROAD.at_table("is_light"), ROAD.at_table("is_light"), ROAD.at_table("is_light"),
                 ROAD.at_table("can_I_bet")])


def test_the_clock_starts_first(strategy, make_host, appdata):
    write_settings(appdata, SETTINGS)
    host = make_host(record_time=True)
    from_file(strategy)
    assert host.names()[:2] == ["time", "size"]


# ---------------------------------------------------------------------------
# Dispatch

@pytest.mark.parametrize(
    "variant, mode, first_stake",
    [
        (A1, AGRESSIVE, lambda road: road.straight_up(1.0, 1000.0)),
        (B1, AGRESSIVE, lambda road: road.straight_up(1.0, 1000.0)),
        (A1, CONSERVATIVE, lambda road: road.old_way(20.0, 4.0, 1000.0)),
        (B1, CONSERVATIVE, lambda road: road.old_way(20.0, 4.0, 1000.0)),
    ],
)
def test_dispatch_to_the_play_loops(strategy, make_host, variant, mode, first_stake):
    host = make_host(**script(opened(UNREAD)))
    road = Road(1000.0, variant=variant)
    with pytest.raises(ScriptExhausted):
        play(strategy, road, mode=mode)
    line = [("print", ("You are in conservative mode",))] if mode == CONSERVATIVE else []
    host.expect(road.start_up() + line + road.opening() + first_stake(road))


@pytest.mark.parametrize(
    "variant, mode",
    [(A1, "agressive"), (A1, "Conservative "), (B1, None), ("orv tandrel pim 1a", AGRESSIVE),
     (None, AGRESSIVE), ("Orv Tandrel Pim 2C", CONSERVATIVE)],
)
def test_names_and_modes_without_a_loop_go_to_the_session_end(strategy, make_host, variant, mode):
    host = make_host()
    road = Road(100.0, variant=variant)
    play(strategy, road, mode=mode, goal=10.0)
    end = host.expect(road.start_up() + road.end(spins=[0], balances=[100.0], balance=100.0, label="Tied",
                                                 base_unit=1.0, goal=10.0))
    assert end == len(host.trace)


@pytest.mark.parametrize("variant", ["Orv Dacro Tandrel Pim 1A", "Orv Dacro Tandrel Pim 1B"])
def test_dacro_variants_do_not_read_the_mode(strategy, make_host, variant):
    # A settings list with "Conservative": no conservative line.
    host = make_host(**script(opened(UNREAD)))
    with contextlib.suppress(ScriptExhausted):
        play(strategy, Road(1000.0, variant=variant), mode=CONSERVATIVE)
    assert "print" not in host.names()
