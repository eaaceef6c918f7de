"""Stand-in for the host's front end: it saves the user's form as the host's
settings file, `%APPDATA%/Quintaro_Roulette/form_data.txt`, which the strategy
reads (and empties) when a session starts with settings 0.
"""
import json
import os


def settings_path(appdata):
    """The settings file's path under the folder that APPDATA names."""
    return os.path.join(appdata, "Quintaro_Roulette", "form_data.txt")


def form_fields(variant, mode, pause=0, mins=0):
    """The form as the front end saves it: every field a string, as read from
    the page, with a field of the host's own that the strategy ignores."""
    return {
        "option_menu_strategy": "Orv Tandrel Pim",
        "pause": str(pause),
        "mins": str(mins),
        "option_menu_mode": mode,
        "option_menu_tandrel_pim": variant,
    }


def write_form_data(appdata, fields):
    """Writes `fields` as one JSON object into the settings file (creating its
    folder) and returns the file's path."""
    path = settings_path(appdata)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(fields, f)
    return path
