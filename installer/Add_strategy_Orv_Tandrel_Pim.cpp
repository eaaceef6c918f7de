// The installer module: its definition (multi-phase initialisation) and its
// body, which binds the editing functions and the snippets, then puts the
// strategy into the host's front end (the import run).
#include "common/module.hpp"
#include "installer/edits.hpp"
#include "installer/folder_lock.hpp"
#include "installer/snippets.hpp"

namespace orv::installer {
namespace {

namespace names {
inline const Name builtins{"__builtins__"};
inline const Name os{"os"};
inline const Name sys{"sys"};
inline const Name file{"__file__"};
inline const Name code1{"code1"};
inline const Name code2{"code2"};
inline const Name code3{"code3"};
inline const Name code4{"code4"};
inline const Name base_path{"base_path"};
inline const Name file_path_html{"file_path_html"};
inline const Name file_path_js{"file_path_js"};
inline const Name test{"__test__"};
}  // namespace names

// One insertion of the import run: the function, the file and the snippet
// are the module globals of those names at the moment of the call.
struct Insertion {
    const InsertionFunction& function;
    const Name& file_path;
    const Name& snippet;
    const char* anchor;
};

const Insertion kInsertions[] = {
    {add_code_after_line, names::file_path_html, names::code1, anchors::strategy_option},
    {add_code_after_two_lines, names::file_path_html, names::code2, anchors::centre_input},
    {add_code_after_line, names::file_path_js, names::code3, anchors::toggle_call},
    {add_code_after_three_lines, names::file_path_js, names::code4, anchors::input_reset},
};

void bind(PyObject* dict, const Name& name, const py::object& value) {
    bind_global(dict, name.text(), value);
}

// The folder of the host's front-end files: `sys._MEIPASS` in a frozen host,
// else the folder of this module, as getattr(sys, "_MEIPASS", fallback) gives
// it.  The fallback is worked out first, frozen or not.
py::object front_end_folder(const Namespace& globals) {
    py::object dirname = globals.get(names::os).attr("path").attr("dirname");
    py::object abspath = globals.get(names::os).attr("path").attr("abspath");
    py::object fallback = dirname(abspath(globals.get(names::file)));
    PyObject* frozen = PyObject_GetAttrString(globals.get(names::sys).ptr(), "_MEIPASS");
    if (frozen) return py::reinterpret_steal<py::object>(frozen);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
    PyErr_Clear();
    return fallback;
}

py::object front_end_file(const Namespace& globals, const char* name) {
    py::object join = globals.get(names::os).attr("path").attr("join");
    return join(globals.get(names::base_path), name);
}

// A host whose files an earlier import already edited (an unfrozen host that
// imports the module at every start) has the snippet right where it would go
// again, also where the anchor line is the file's last line or fewer lines
// follow it than the insertion copies: the run leaves such a file alone
// rather than give the page a second copy.  A file the check cannot read is
// left to the insertion function, which reports it.
bool already_inserted(PyObject* module, const Insertion& step, const py::object& file_path,
                      const py::object& snippet) {
    try {
        return snippet_in_place(module, step.function, file_path, snippet, py::str(step.anchor));
    } catch (py::error_already_set& e) {
        if (e.matches(PyExc_Exception)) return false;
        throw;
    }
}

void insert(PyObject* module, const Namespace& globals, const Insertion& step) {
    py::object function = globals.get(py::str(step.function.name).ptr());
    py::object file_path = globals.get(step.file_path);
    py::object snippet = globals.get(step.snippet);
    if (already_inserted(module, step, file_path, snippet)) return;
    py::str anchor(step.anchor);
    PyObject* args[] = {file_path.ptr(), snippet.ptr(), anchor.ptr()};
    steal_or_throw(PyObject_Vectorcall(function.ptr(), args, 3, nullptr));
}

void import_run(PyObject* module, PyObject* dict) {
    Namespace globals(module);
    bind(dict, names::base_path, front_end_folder(globals));
    bind(dict, names::file_path_html, front_end_file(globals, "index.html"));
    bind(dict, names::file_path_js, front_end_file(globals, "scripts.js"));
    // Another process importing the module at the same moment waits here, so
    // that its checks see this run's insertions.
    FolderLock lock(globals.get(names::base_path));
    for (const Insertion& step : kInsertions) insert(module, globals, step);
}

void run_body(PyObject* module) {
    PyObject* dict = PyModule_GetDict(module);
    bind(dict, names::builtins, import_module("builtins", dict));
    bind(dict, names::os, import_module("os", dict));
    bind(dict, names::sys, import_module("sys", dict));
    bind_functions(module, edit_functions);
    bind(dict, names::code1, py::str(code1));
    bind(dict, names::code2, py::str(code2));
    bind(dict, names::code3, py::str(code3));
    bind(dict, names::code4, py::str(code4));
    import_run(module, dict);
    bind(dict, names::test, steal_or_throw(PyDict_New()));
}

PyModuleDef definition = OnceModule<run_body>::definition("Add_strategy_Orv_Tandrel_Pim");

}  // namespace
}  // namespace orv::installer

PyMODINIT_FUNC PyInit_Add_strategy_Orv_Tandrel_Pim(void) {
    return PyModuleDef_Init(&orv::installer::definition);
}
