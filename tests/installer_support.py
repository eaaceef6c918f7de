"""What the installer tests share: the fixture host front end, the four
snippets as the host page is to receive them, the edited files the import
run is to leave, and ways to import the installer without touching real
files.

Importing the installer edits the front-end files of its folder (or of
sys._MEIPASS), so the tests never import it into the test process against
real files: `load_installer` imports it once with sys._MEIPASS naming an
empty folder, and `run_import` imports it in a fresh interpreter against
copies in a test's tmp_path.
"""
import contextlib
import importlib
import importlib.util
import inspect
import io
import os
import shutil
import sys
import tempfile

import pytest

from conftest import FIXTURES, run_python

MODULE = "Add_strategy_Orv_Tandrel_Pim"
HOST_FRONTEND = os.path.join(FIXTURES, "host_frontend")
FRONT_END_FILES = ("index.html", "scripts.js")


def _lines(*indented):
    """Text of lines given as (indent, text) pairs, each ended by a line feed."""
    return "".join(" " * indent + text + "\n" for indent, text in indented)


CODE1 = "\n" + _lines((44, '<option value="Orv Tandrel Pim">Orv Tandrel Pim</option>'))
CODE2 = "\n" + _lines(
    (36, '<div id="tandrel_pim_container" class="hidden">'),
    (40, '<select id="option_menu_tandrel_pim" name="option_menu_tandrel_pim" >'),
    (44, '<option value="" disabled selected>Select an Orv Tandrel Pim option:</option>'),
    (44, '<option value="Orv Tandrel Pim 1A">1A</option>'),
    (44, '<option value="Orv Tandrel Pim 1B">1B</option>'),
    (44, '<option value="Orv Tandrel Pim F.T.W.">F.T.W.</option>'),
    (44, '<option value="Orv Dacro Tandrel Pim 1A">Dacro 1A</option>'),
    (44, '<option value="Orv Dacro Tandrel Pim 1B">Dacro 1B</option>'),
    (44, '<option value="Orv Dacro Tandrel Pim F.T.W.">Dacro F.T.W.</option>'),
    (40, "</select> "),
)
CODE3 = "\ntoggleOrvTandrelPimOptions();\n"
CODE4 = "\n" + _lines(
    (0, "function toggleOrvTandrelPimOptions() {"),
    (4, "var strategyDropdown = document.getElementById('option_menu_strategy');"),
    (4, "var tandrelpimOptions = document.getElementById('tandrel_pim_container'); // Container for tandrel pim"),
    (4, "var tandrelpimMenu = document.getElementById('option_menu_tandrel_pim'); // Dropdown for tandrel pim"),
    (4, "var modeOptions = document.getElementById('mode_container'); // Container for mode options"),
    (4, "var modeSelect = document.getElementById('option_menu_mode'); // Mode dropdown"),
    (0, ""),
    (4, "// Event listener for strategy selection"),
    (4, "strategyDropdown.addEventListener('change', function () {"),
    (8, "if (this.value === 'Orv Tandrel Pim') {"),
    (12, "tandrelpimOptions.classList.remove('hidden'); // Show tandrel pim container"),
    (12, "tandrelpimMenu.setAttribute('required', 'required'); // Make tandrel pim dropdown required"),
    (8, "} else {"),
    (12, "tandrelpimOptions.classList.add('hidden'); // Hide tandrel pim container"),
    (12, "tandrelpimMenu.removeAttribute('required'); // Remove required attribute"),
    (12, 'tandrelpimMenu.value = ""; // Reset the selected value'),
    (12, "modeOptions.classList.add('hidden'); // Hide mode options container"),
    (12, "modeSelect.removeAttribute('required'); // Remove required attribute from mode select"),
    (8, "}"),
    (4, "});"),
    (0, ""),
    (4, "// Event listener for tandrel pim menu selection"),
    (4, "tandrelpimMenu.addEventListener('change', function () {"),
    (8, "if (this.value === 'Orv Dacro Tandrel Pim 1A' || this.value === 'Orv Dacro Tandrel Pim 1B'"
        " || this.value === 'Orv Dacro Tandrel Pim F.T.W.') {"),
    (12, "modeOptions.classList.add('hidden'); // Hide mode options container"),
    (12, "modeSelect.removeAttribute('required'); // Remove required attribute from mode select"),
    (8, "} else if (this.value === 'Orv Tandrel Pim 1A' || this.value === 'Orv Tandrel Pim 1B'"
        " || this.value === 'Orv Tandrel Pim F.T.W.') {"),
    (12, "modeOptions.classList.remove('hidden'); // Show mode options container"),
    (12, "modeSelect.setAttribute('required', 'required'); // Make mode select required"),
    (8, "} else {"),
    (12, "modeOptions.classList.add('hidden'); // Hide mode options container by default"),
    (12, "modeSelect.removeAttribute('required'); // Remove required attribute by default" + " " * 8),
)

STRATEGY_OPTION_ANCHOR = '<option value="Velthorn">Velthorn</option> '
CENTRE_INPUT_ANCHOR = " " * 40 + (
    '<input type="number" id="morvessaDial_center_input" name="morvessaDial_center"'
    ' placeholder="Your lucky number" min="1" max="36">'
)
TOGGLE_CALL_ANCHOR = "toggleQuellinOptions();"
INPUT_RESET_ANCHOR = 'morvessaInput.value = "";'


class WrappedFile:
    """A stand-in for the file object `open` gave, which a with block enters
    and closes on the way out; a subclass changes what it reads or writes."""

    def __init__(self, file):
        self.file = file

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.file.close()


# WrappedFile's source, for a child interpreter's code (see run_python).
WRAPPED_FILE_SOURCE = inspect.getsource(WrappedFile)


def default_encoding_decodes(data):
    """Whether text mode with the default encoding reads `data`."""
    try:
        io.TextIOWrapper(io.BytesIO(data)).read()
    except UnicodeDecodeError:
        return False
    return True


def fixture_text(name):
    with open(os.path.join(HOST_FRONTEND, name), newline="") as f:
        return f.read()


def _anchor_index(lines, anchor):
    return next(i for i, line in enumerate(lines) if anchor in line)


def edited_html(text):
    """`text` with the strategy entry below the Velthorn option and the variant
    container after the centre input's following line, which stands again
    after it."""
    lines = text.splitlines(keepends=True)
    k = _anchor_index(lines, STRATEGY_OPTION_ANCHOR)
    lines.insert(k + 1, CODE1[1:])
    k = _anchor_index(lines, CENTRE_INPUT_ANCHOR)
    lines[k + 2:k + 2] = ["\n", CODE2[1:], lines[k + 1]]
    return "".join(lines)


def edited_js(text):
    """`text` with the call line below the Quellin call and the script after
    the three lines that follow the input reset, which stand again after it."""
    lines = text.splitlines(keepends=True)
    k = _anchor_index(lines, TOGGLE_CALL_ANCHOR)
    lines.insert(k + 1, CODE3[1:])
    k = _anchor_index(lines, INPUT_RESET_ANCHOR)
    lines[k + 4:k + 4] = ["\n", CODE4[1:], *lines[k + 1:k + 4]]
    return "".join(lines)


EDITED = {"index.html": edited_html, "scripts.js": edited_js}


def copy_host(folder, names=FRONT_END_FILES):
    """Copies of the fixture host files in `folder` (created when missing)."""
    os.makedirs(folder, exist_ok=True)
    for name in names:
        shutil.copyfile(os.path.join(HOST_FRONTEND, name), os.path.join(folder, name))
    return folder


def read(folder, name):
    with open(os.path.join(folder, name), newline="") as f:
        return f.read()


def built_module_path():
    spec = importlib.util.find_spec(MODULE)
    assert spec is not None and spec.origin, f"{MODULE} is not built"
    return spec.origin


def copy_module(folder):
    """A copy of the built installer in `folder`, whose own folder is then the
    unfrozen host's front-end folder."""
    os.makedirs(folder, exist_ok=True)
    shutil.copy(built_module_path(), folder)
    return folder


def run_import(module_folder, *, meipass=None, before="", after="", cwd=None, check=True):
    """Imports the installer in a fresh interpreter, from `module_folder` when
    it holds a copy: sys._MEIPASS set when `meipass` is given, then the code
    `before`, the import, the code `after`.  The child prints
    'base_path=<repr>' last on success."""
    code = "\n".join([
        "import sys",
        f"sys._MEIPASS = {meipass!r}" if meipass is not None else "",
        before,
        f"import {MODULE} as installer",
        after,
        "print('base_path=' + repr(installer.base_path))",
    ])
    return run_python(code, path=[str(module_folder)], cwd=cwd, check=check)


def load_installer():
    """The installer imported into this process, once, with sys._MEIPASS naming
    an empty folder: its import run finds no file, reports four errors and
    edits nothing."""
    if MODULE in sys.modules:
        return sys.modules[MODULE]
    folder = tempfile.mkdtemp()
    assert not hasattr(sys, "_MEIPASS")
    sys._MEIPASS = folder
    try:
        with contextlib.redirect_stdout(io.StringIO()) as out:
            module = importlib.import_module(MODULE)
    finally:
        del sys._MEIPASS
        os.rmdir(folder)
    assert out.getvalue().count("An error occurred: [Errno 2] No such file or directory") == 4
    return module


@pytest.fixture(scope="session")
def installer():
    """The installer module in this process (see `load_installer`)."""
    return load_installer()
