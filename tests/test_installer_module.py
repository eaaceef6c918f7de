"""The installer module: what its body binds, its function objects and their
argument errors, the snippets, and the import run against the fixture host
(in fresh interpreters, on copies in tmp_path)."""
import builtins
import operator
import os
import subprocess
import sys

import pytest

from conftest import HOST_DIR, MODULE_DIR
from installer_support import (CENTRE_INPUT_ANCHOR, CODE1, CODE2, CODE3, CODE4, EDITED, FRONT_END_FILES,
                               HOST_FRONTEND, INPUT_RESET_ANCHOR, MODULE, STRATEGY_OPTION_ANCHOR,
                               TOGGLE_CALL_ANCHOR, built_module_path, copy_host, copy_module, fixture_text,
                               read, run_import)

INSERTION = ["add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines"]
DELETION = ["delete_blocks_from_html_file", "delete_blocks_from_js_file"]
HTML_DOC = (
    "\n"
    "    Removes all blocks of code in an HTML file starting with any marker in start_markers\n"
    "    until the corresponding closing tag.\n"
    "    \n"
    "    :param file_path: Path to the HTML file.\n"
    "    :param start_markers: List of start markers that signify the beginning of a block to remove.\n"
    "    "
)
JS_DOC = (
    "\n"
    "    Removes all blocks of code in a file starting with any marker in start_markers until the next"
    " closing brace.\n"
    "    \n"
    "    :param file_path: Path to the JavaScript file.\n"
    "    :param start_markers: List of start markers that signify the beginning of a block to remove.\n"
    "    "
)

# ----------------------------------------------------------------- the body


def test_attributes_in_binding_order(installer):
    names = list(vars(installer))
    assert names[names.index("__builtins__"):] == [
        "__builtins__", "os", "sys", *INSERTION, *DELETION, "code1", "code2", "code3", "code4",
        "base_path", "file_path_html", "file_path_js", "__test__"]
    assert installer.__builtins__ is builtins and installer.os is os and installer.sys is sys
    assert installer.__doc__ is None
    assert type(installer.__test__) is dict and installer.__test__ == {}
    assert installer.file_path_html == os.path.join(installer.base_path, "index.html")
    assert installer.file_path_js == os.path.join(installer.base_path, "scripts.js")


@pytest.mark.parametrize("name, doc, doc_length",
                         [(n, None, None) for n in INSERTION]
                         + [(DELETION[0], HTML_DOC, 282), (DELETION[1], JS_DOC, 271)])
def test_function_objects(installer, name, doc, doc_length):
    fn = getattr(installer, name)
    assert type(fn).__name__ == "builtin_function_or_method"
    assert fn.__self__ is installer
    assert (fn.__name__, fn.__qualname__, fn.__module__) == (name, name, MODULE)
    assert fn.__doc__ == doc
    if doc is not None:
        assert len(fn.__doc__) == doc_length


def test_snippets_character_for_character(installer):
    assert (installer.code1, installer.code2, installer.code3, installer.code4) == (CODE1, CODE2, CODE3, CODE4)
    assert len(CODE1) == 102 and len(CODE3) == 31
    assert CODE2.count("\n") == 11 and len(CODE2[1:].splitlines()) == 10
    code4_lines = CODE4[1:].splitlines()
    assert len(code4_lines) == 32 and code4_lines[-1].endswith("default" + " " * 8)
    assert [i + 1 for i, line in enumerate(code4_lines) if line.endswith(" ")] == [32]
    for snippet in (CODE1, CODE2, CODE3, CODE4):
        assert snippet.isascii() and "\t" not in snippet and "\r" not in snippet
        assert snippet.startswith("\n") and snippet.endswith("\n")
    # the anchors the import run uses are nowhere in the snippets
    for anchor in (STRATEGY_OPTION_ANCHOR, CENTRE_INPUT_ANCHOR, TOGGLE_CALL_ANCHOR, INPUT_RESET_ANCHOR):
        assert all(anchor not in snippet for snippet in (CODE1, CODE2, CODE3, CODE4))


def _argument_errors(name, params):
    n = len(params)
    count = f"{name}() takes exactly {n} positional arguments ({{}} given)"
    yield (), {}, count.format(0)
    yield ("a",) * (n - 1), {}, count.format(n - 1)
    yield ("a",) * (n + 1), {}, count.format(n + 1)
    yield ("a",) * (n + 1), {params[0]: "a"}, count.format(n + 1)
    yield (), {p: "a" for p in params[1:]}, count.format(0)
    yield ("a",), {p: "a" for p in params[2:]}, count.format(1)
    yield ("a",), {p: "a" for p in params}, f"{name}() got multiple values for keyword argument '{params[0]}'"
    yield (), {**{p: "a" for p in params}, "bogus": 1}, f"{name}() got an unexpected keyword argument 'bogus'"


PARAMS = {**{n: ["file_path", "code_to_add", "target_line"] for n in INSERTION},
          **{n: ["file_path", "start_markers"] for n in DELETION}}


@pytest.mark.parametrize("name, args, kwargs, message",
                         [(n, *call) for n, p in PARAMS.items() for call in _argument_errors(n, p)])
def test_argument_errors_reach_the_caller(installer, capsys, tmp_path, monkeypatch, name, args, kwargs, message):
    monkeypatch.chdir(tmp_path)  # "a" names no file here: opening it would print or raise another error
    with pytest.raises(TypeError) as info:
        getattr(installer, name)(*args, **kwargs)
    assert str(info.value) == message
    assert capsys.readouterr().out == ""


class _Index:
    """An object that `open` would take as a file descriptor."""

    def __init__(self, fd):
        self.fd = fd

    def __index__(self):
        return self.fd


# Every function that opens a file by its path: the installer's five and the
# strategy's settings reader.
OPENING = INSERTION + DELETION + ["read_data_from_file"]


@pytest.mark.parametrize("name", OPENING)
@pytest.mark.parametrize("given", ["descriptor", "True", "__index__"])
def test_a_file_descriptor_is_refused_and_stays_open(installer, strategy, capsys, tmp_path, name, given):
    path = tmp_path / "page.txt"
    path.write_text("anchor\n<div X>\n</div>\n")
    fd = os.open(path, os.O_RDWR)
    try:
        file_path = {"descriptor": fd, "True": True, "__index__": _Index(fd)}[given]
        number = operator.index(file_path)
        before = os.fstat(number)
        if name in INSERTION:
            args = (file_path, "\nS\n", "anchor")
        elif name in DELETION:
            args = (file_path, ["X"])
        else:
            args = (file_path,)
        function = getattr(strategy if name == "read_data_from_file" else installer, name)
        message = f"expected str, bytes or os.PathLike object, not {type(file_path).__name__}"
        if name in INSERTION:
            assert function(*args) is None
            assert capsys.readouterr().out == f"An error occurred: {message}\n"
        else:
            with pytest.raises(TypeError) as info:
                function(*args)
            assert str(info.value) == message and capsys.readouterr().out == ""
        after = os.fstat(number)  # still open, and still the same file
        assert (after.st_dev, after.st_ino) == (before.st_dev, before.st_ino)
        assert os.lseek(fd, 0, os.SEEK_CUR) == 0  # nothing read from it
        assert path.read_text() == "anchor\n<div X>\n</div>\n"
    finally:
        os.close(fd)


# ----------------------------------------------------------- the import run

def _output(proc):
    """The child's lines before its closing base_path line, and that value."""
    *printed, last = proc.stdout.splitlines()
    assert last.startswith("base_path=") and proc.stderr == ""
    return printed, eval(last[len("base_path="):])


def _state(folder):
    """For each front-end file: "edited", "fresh" (as the fixture), "missing", or its text."""
    state = {}
    for name in FRONT_END_FILES:
        if not os.path.exists(os.path.join(folder, name)):
            state[name] = "missing"
            continue
        text, fresh = read(folder, name), fixture_text(name)
        state[name] = "fresh" if text == fresh else "edited" if text == EDITED[name](fresh) else text
    return state


def test_unfrozen_host_edits_the_files_beside_the_module(tmp_path):
    copy_host(copy_module(tmp_path))
    printed, base_path = _output(run_import(tmp_path))
    assert printed == [] and base_path == str(tmp_path)
    assert _state(tmp_path) == {"index.html": "edited", "scripts.js": "edited"}


@pytest.mark.parametrize("meipass", ["absolute", "relative"])
def test_frozen_host_edits_the_files_in_meipass(tmp_path, meipass):
    copy_host(copy_module(tmp_path / "lib"))
    copy_host(tmp_path / "bundle")
    value = str(tmp_path / "bundle") if meipass == "absolute" else "bundle"
    printed, base_path = _output(run_import(tmp_path / "lib", meipass=value, cwd=tmp_path))
    assert printed == [] and base_path == value
    assert _state(tmp_path / "bundle") == {"index.html": "edited", "scripts.js": "edited"}
    assert _state(tmp_path / "lib") == {"index.html": "fresh", "scripts.js": "fresh"}


def _errno2(folder, name):
    return f"An error occurred: [Errno 2] No such file or directory: {os.path.join(str(folder), name)!r}"


def _without_centre_anchor(folder):
    path = os.path.join(folder, "index.html")
    text = read(folder, "index.html").replace(CENTRE_INPUT_ANCHOR, CENTRE_INPUT_ANCHOR[4:])
    with open(path, "w", newline="") as f:
        f.write(text)


@pytest.mark.parametrize("case", ["no files", "scripts.js missing", "centre anchor missing"])
def test_failed_insertions_are_reported_and_the_run_goes_on(tmp_path, case):
    copy_host(tmp_path, {"no files": (), "scripts.js missing": ["index.html"]}.get(case, FRONT_END_FILES))
    if case == "centre anchor missing":
        _without_centre_anchor(tmp_path)
    printed, _ = _output(run_import(tmp_path, meipass=str(tmp_path)))
    if case == "no files":
        assert printed == [_errno2(tmp_path, "index.html")] * 2 + [_errno2(tmp_path, "scripts.js")] * 2
        assert _state(tmp_path) == {"index.html": "missing", "scripts.js": "missing"}
    elif case == "scripts.js missing":
        assert printed == [_errno2(tmp_path, "scripts.js")] * 2
        assert _state(tmp_path) == {"index.html": "edited", "scripts.js": "missing"}
    else:
        assert printed == [f"Target line '{CENTRE_INPUT_ANCHOR}' not found in file. Code not added."]
        html = read(tmp_path, "index.html")
        assert html.count(CODE1) == 1 and "tandrel_pim_container" not in html
        assert _state(tmp_path)["scripts.js"] == "edited"


@pytest.mark.parametrize("meipass", [None, "bundle"])
def test_a_module_without_file_fails_with_name_error(tmp_path, meipass):
    copy_host(copy_module(tmp_path))
    copy_host(tmp_path / "bundle")
    proc = run_import(tmp_path, meipass=meipass, cwd=tmp_path, check=False, before=f"""
import importlib.machinery, importlib.util
path = {str(next(tmp_path.glob(MODULE + '*')))!r}
spec = importlib.machinery.ModuleSpec({MODULE!r}, importlib.machinery.ExtensionFileLoader({MODULE!r}, path),
                                      origin=path)  # no location: no __file__
module = importlib.util.module_from_spec(spec)
try:
    spec.loader.exec_module(module)
except NameError as e:
    print(e)
raise SystemExit(0)
""")
    assert proc.stdout == "name '__file__' is not defined\n"
    assert _state(tmp_path) == _state(tmp_path / "bundle") == {"index.html": "fresh", "scripts.js": "fresh"}


@pytest.mark.parametrize("lookup_error, outcome", [
    ("ZeroDivisionError", "ZeroDivisionError"),
    ("type('Missing', (AttributeError,), {})", "fallback"),
])
def test_meipass_lookup_errors(tmp_path, lookup_error, outcome):
    copy_host(copy_module(tmp_path))
    proc = run_import(tmp_path, check=False, before=f"""
def _lookup(name):
    raise {lookup_error}(name)
sys.__getattr__ = _lookup  # the module-level hook behind a failing sys._MEIPASS
try:
    import {MODULE}
except ZeroDivisionError as e:
    print('ZeroDivisionError', e)
    raise SystemExit(0)
""")
    if outcome == "fallback":
        assert _output(proc) == ([], str(tmp_path))
        assert _state(tmp_path) == {"index.html": "edited", "scripts.js": "edited"}
    else:
        assert proc.stdout == "ZeroDivisionError _MEIPASS\n"
        assert _state(tmp_path) == {"index.html": "fresh", "scripts.js": "fresh"}


def test_body_runs_once_per_process(tmp_path):
    """A later import, after removal from sys.modules or by reload, gives the
    same module back and runs nothing: fresh files put back stay fresh."""
    copy_host(copy_module(tmp_path))
    fresh = copy_host(tmp_path / "fresh")
    proc = run_import(tmp_path, after=f"""
import importlib, shutil
first = installer
for name in {list(FRONT_END_FILES)!r}:
    shutil.copyfile(os.path.join({str(fresh)!r}, name), os.path.join({str(tmp_path)!r}, name))
first.__test__['kept'] = True
del sys.modules[{MODULE!r}]
import {MODULE} as again
assert again is first and sys.modules[{MODULE!r}] is first
assert importlib.reload(first) is first and first.__test__ == {{'kept': True}}
""", before="import os")
    assert _output(proc) == ([], str(tmp_path))
    assert _state(tmp_path) == {"index.html": "fresh", "scripts.js": "fresh"}


def test_a_failed_import_runs_the_body_again(tmp_path):
    """The third insertion's error line cannot be printed: the import fails
    after the two edits of index.html.  The next import runs the body again;
    index.html already holds both snippets where they go and keeps one copy."""
    copy_host(copy_module(tmp_path), ["index.html"])
    proc = run_import(tmp_path, before=f"""
import shutil
class Gone:
    def write(self, text):
        raise RuntimeError('console gone')
    def flush(self):
        pass
console, sys.stdout = sys.stdout, Gone()
try:
    import {MODULE}
except RuntimeError as e:
    failure = (type(e).__name__, str(e), type(e.__context__).__name__)
sys.stdout = console
print(failure, {MODULE!r} in sys.modules)
shutil.copyfile({os.path.join(HOST_FRONTEND, 'scripts.js')!r}, {str(tmp_path / 'scripts.js')!r})
""")
    printed, _ = _output(proc)
    assert printed == ["('RuntimeError', 'console gone', 'FileNotFoundError') False"]
    assert _state(tmp_path) == {"index.html": "edited", "scripts.js": "edited"}


@pytest.mark.parametrize("frozen", [False, True])
def test_repeated_imports_in_new_processes(tmp_path, frozen):
    """A new process against files an earlier import edited changes nothing;
    against fresh copies it makes every insertion."""
    copy_host(copy_module(tmp_path))
    meipass = str(tmp_path) if frozen else None
    run_import(tmp_path, meipass=meipass)
    edited = {name: read(tmp_path, name) for name in FRONT_END_FILES}
    assert _state(tmp_path) == {"index.html": "edited", "scripts.js": "edited"}
    assert _output(run_import(tmp_path, meipass=meipass))[0] == []
    assert {name: read(tmp_path, name) for name in FRONT_END_FILES} == edited
    copy_host(tmp_path)
    assert _output(run_import(tmp_path, meipass=meipass))[0] == []
    assert _state(tmp_path) == {"index.html": "edited", "scripts.js": "edited"}


def _start_waiting_import(module_folder):
    """A fresh interpreter that imports the installer from `module_folder`
    once its standard input is closed."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(module_folder), MODULE_DIR, HOST_DIR]))
    return subprocess.Popen([sys.executable, "-c", f"import sys; sys.stdin.read(); import {MODULE}"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env=env)


@pytest.mark.parametrize("round_", range(12))
def test_imports_at_the_same_moment_insert_each_snippet_once(tmp_path, round_):
    """Several processes that import the installer at once against fresh
    files: one makes the insertions, the others find them in place."""
    copy_host(copy_module(tmp_path))
    children = [_start_waiting_import(tmp_path) for _ in range(6)]
    for child in children:
        child.stdin.close()
    for child in children:
        assert child.wait(timeout=120) == 0 and child.stdout.read() == "" and child.stderr.read() == ""
        child.stdout.close()
        child.stderr.close()
    assert _state(tmp_path) == {"index.html": "edited", "scripts.js": "edited"}
    assert sorted(os.listdir(tmp_path)) == sorted([*FRONT_END_FILES, os.path.basename(built_module_path())])


def _host_files(folder, html_tail, js_tail):
    """Small host files whose centre-input and input-reset anchors are
    followed by `html_tail` and `js_tail` (the anchors' own line ends
    included) and nothing else."""
    files = {"index.html": STRATEGY_OPTION_ANCHOR + "\n" + CENTRE_INPUT_ANCHOR + html_tail,
             "scripts.js": TOGGLE_CALL_ANCHOR + "\n" + INPUT_RESET_ANCHOR + js_tail}
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.write(text)


TAILS = {
    # what follows the centre-input and the input-reset anchor: (index.html, scripts.js)
    "each anchor the unended last line": ("", ""),
    "each anchor the last line": ("\n", "\n"),
    "one unended line follows": ("\n</div>", "\n}"),
    "fewer lines follow than the script insertion copies": ("\n</div>\n", "\n}\n});\n"),
    "the copied lines end the file unended": ("\n</div>\n<p>\n", "\n}\n});\n}"),
    "the host's usual shape": ("\n</div>\n<p>\n", "\n}\n});\n}\n\nnext();\n"),
}


@pytest.mark.parametrize("html_tail, js_tail", TAILS.values(), ids=TAILS.keys())
def test_a_new_process_finds_the_snippets_in_place(tmp_path, html_tail, js_tail):
    """Also where an anchor is the last line or fewer lines follow it than its
    insertion copies: the second import changes nothing."""
    copy_module(tmp_path)
    _host_files(tmp_path, html_tail, js_tail)
    assert _output(run_import(tmp_path))[0] == []
    once = {name: read(tmp_path, name) for name in FRONT_END_FILES}
    for name, snippets in {"index.html": (CODE1, CODE2), "scripts.js": (CODE3, CODE4)}.items():
        assert [once[name].count(snippet) for snippet in snippets] == [1, 1]
    assert _output(run_import(tmp_path))[0] == []
    assert {name: read(tmp_path, name) for name in FRONT_END_FILES} == once
