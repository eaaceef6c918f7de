#include "installer/edits.hpp"

#include "common/args.hpp"
#include "common/errors.hpp"
#include "common/module.hpp"
#include "installer/text_file.hpp"


namespace orv::installer {

const InsertionFunction add_code_after_line{"add_code_after_line", Placement::after_anchor_text};
const InsertionFunction add_code_after_two_lines{"add_code_after_two_lines", Placement::after_next_line};
const InsertionFunction add_code_after_three_lines{"add_code_after_three_lines",
                                                   Placement::after_next_three_lines};

namespace {

const Name open_name{"open"};
const Name print_name{"print"};

constexpr const char* kInsertionParams[] = {"file_path", "code_to_add", "target_line"};
constexpr const char* kDeletionParams[] = {"file_path", "start_markers"};

// `text in line`
bool holds(py::handle line, py::handle text) {
    const int result = PySequence_Contains(line.ptr(), text.ptr());
    if (result < 0) throw py::error_already_set();
    return result == 1;
}

// Lines after the anchor line that go ahead of the snippet as well as after it.
Py_ssize_t lines_copied(Placement placement) {
    switch (placement) {
        case Placement::after_next_line: return 1;
        case Placement::after_next_three_lines: return 3;
        case Placement::after_anchor_text: break;
    }
    return 0;
}

// ---------------------------------------------------------------- insertion

// The new text: every line of `lines` in order, with `code_to_add` put in at
// the first line that holds `target_line`.  `found` tells whether one did.
py::list with_snippet(const py::list& lines, Placement placement, py::handle code_to_add,
                      py::handle target_line, bool& found) {
    py::list new_lines;
    found = false;
    const auto count = static_cast<Py_ssize_t>(lines.size());
    for (Py_ssize_t i = 0; i < count; ++i) {
        py::object line = lines[i];
        new_lines.append(line);
        if (!holds(line, target_line) || found) continue;
        if (placement == Placement::after_anchor_text) {
            if (truth(line.attr("endswith")("\n"))) {
                new_lines[new_lines.size() - 1] = line.attr("rstrip")("\n");
            }
        } else {
            for (Py_ssize_t k = 1; k <= lines_copied(placement); ++k) {
                if (i + k < count) new_lines.append(lines[i + k]);
            }
        }
        new_lines.append(code_to_add);
        found = true;
    }
    return new_lines;
}

// `print(f"...{value}...")` in a function of the module: `print` is looked
// up first (module globals, then builtins), then the line is built with
// `format(value, "")` in place of `{value}`, then printed.
void print_formatted(PyObject* module, const char* before, py::handle value, const char* after) {
    py::object print = Namespace(module).get(print_name);
    py::object shown = steal_or_throw(PyObject_Format(value.ptr(), py::str("").ptr()));
    py::object line = steal_or_throw(PyUnicode_FromFormat("%s%U%s", before, shown.ptr(), after));
    steal_or_throw(PyObject_CallOneArg(print.ptr(), line.ptr()));
}

void insert_snippet(PyObject* module, Placement placement, py::handle file_path,
                    py::handle code_to_add, py::handle target_line) {
    Namespace globals(module);
    py::list lines = read_lines(globals.get(open_name), file_path);
    bool found = false;
    py::list new_lines = with_snippet(lines, placement, code_to_add, target_line, found);
    if (!found) {
        print_formatted(module, "Target line '", target_line, "' not found in file. Code not added.");
        return;
    }
    rewrite_lines(globals.get(open_name), file_path, new_lines);
}

// The pending exception of an edit: one derived from Exception becomes the
// printed error line and the call returns None; any other goes on to the
// caller, and so does an exception raised while the line is printed (as in
// an except block, it carries the first one as its context).
PyObject* report_error(PyObject* module) {
    if (!PyErr_ExceptionMatches(PyExc_Exception)) return nullptr;
    py::object error = take_raised();
    HandledException handling(error);
    return guarded([module, &error] {
        print_formatted(module, "An error occurred: ", error, "");
        return py::none();
    });
}

PyObject* call_insertion(PyObject* module, const InsertionFunction& function, PyObject* const* args,
                         Py_ssize_t nargsf, PyObject* kwnames) {
    PyObject* bound[3];
    if (!bind_arguments({function.name, kInsertionParams, 3}, args, nargsf, kwnames, bound)) {
        return nullptr;
    }
    PyObject* result = guarded([&] {
        insert_snippet(module, function.placement, bound[0], bound[1], bound[2]);
        return py::none();
    });
    return result ? result : report_error(module);
}

template <const InsertionFunction& Function>
PyObject* insertion_entry(PyObject* module, PyObject* const* args, Py_ssize_t nargsf,
                          PyObject* kwnames) {
    return call_insertion(module, Function, args, nargsf, kwnames);
}

// ----------------------------------------------------------------- deletion

struct DeletionFunction {
    const char* name;
    const char* opening;  // token that raises a block's balance
    const char* closing;  // token that lowers it
    const char* doc;
};

const DeletionFunction delete_blocks_from_html_file{
    "delete_blocks_from_html_file", "<div", "</div>",
    "\n"
    "    Removes all blocks of code in an HTML file starting with any marker in start_markers\n"
    "    until the corresponding closing tag.\n"
    "    \n"
    "    :param file_path: Path to the HTML file.\n"
    "    :param start_markers: List of start markers that signify the beginning of a block to remove.\n"
    "    "};

const DeletionFunction delete_blocks_from_js_file{
    "delete_blocks_from_js_file", "{", "}",
    "\n"
    "    Removes all blocks of code in a file starting with any marker in start_markers until the "
    "next closing brace.\n"
    "    \n"
    "    :param file_path: Path to the JavaScript file.\n"
    "    :param start_markers: List of start markers that signify the beginning of a block to remove.\n"
    "    "};

// A StopIteration raised inside a generator's body, as the generator hands
// it on: RuntimeError "generator raised StopIteration", caused by it.
[[noreturn]] void raise_from_generator(py::error_already_set& e) {
    e.restore();
    py::object stop = take_raised();
    PyErr_SetString(PyExc_RuntimeError, "generator raised StopIteration");
    py::object error = take_raised();
    PyException_SetCause(error.ptr(), Py_NewRef(stop.ptr()));  // also suppresses the context
    PyException_SetContext(error.ptr(), stop.release().ptr());
    raise_again(std::move(error));
}

// Whether any marker occurs in `line`: a fresh iteration over the markers,
// which stops at the first one found.  The test is a generator over the
// markers: a StopIteration from starting the iteration or from a containment
// test leaves it as RuntimeError, while one from fetching the next marker is
// the iteration's end.
bool holds_marker(py::handle line, py::handle start_markers) {
    try {
        py::object markers = steal_or_throw(PyObject_GetIter(start_markers.ptr()));
        while (PyObject* next = PyIter_Next(markers.ptr())) {
            py::object marker = py::reinterpret_steal<py::object>(next);
            if (holds(line, marker)) return true;
        }
        if (PyErr_Occurred()) throw py::error_already_set();
        return false;
    } catch (py::error_already_set& e) {
        if (e.matches(PyExc_StopIteration)) raise_from_generator(e);
        throw;
    }
}

Py_ssize_t occurrences(py::handle line, const py::str& token) {
    return line.attr("count")(token).cast<Py_ssize_t>();
}

void delete_blocks(PyObject* module, const DeletionFunction& function, py::handle file_path,
                   py::handle start_markers) {
    Namespace globals(module);
    py::list lines = read_lines(globals.get(open_name), file_path);
    const py::str opening(function.opening);
    const py::str closing(function.closing);
    py::list new_lines;
    bool in_block = false;
    Py_ssize_t balance = 0;  // openings over closings since the last marker line
    for (py::handle line : lines) {
        if (holds_marker(line, start_markers)) {
            in_block = true;
            balance = 0;
        }
        if (in_block) {
            balance += occurrences(line, opening) - occurrences(line, closing);
            if (balance <= 0) in_block = false;
        } else {
            new_lines.append(line);
        }
    }
    rewrite_lines(globals.get(open_name), file_path, new_lines);
}

template <const DeletionFunction& Function>
PyObject* deletion_entry(PyObject* module, PyObject* const* args, Py_ssize_t nargsf,
                         PyObject* kwnames) {
    PyObject* bound[2];
    if (!bind_arguments({Function.name, kDeletionParams, 2}, args, nargsf, kwnames, bound)) {
        return nullptr;
    }
    return guarded([&] {
        delete_blocks(module, Function, bound[0], bound[1]);
        return py::none();
    });
}

template <class Entry>
PyCFunction as_method(Entry entry) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entry));
}

constexpr int kFastCall = METH_FASTCALL | METH_KEYWORDS;

}  // namespace

PyMethodDef edit_functions[] = {
    {add_code_after_line.name, as_method(insertion_entry<add_code_after_line>), kFastCall, nullptr},
    {add_code_after_two_lines.name, as_method(insertion_entry<add_code_after_two_lines>), kFastCall,
     nullptr},
    {add_code_after_three_lines.name, as_method(insertion_entry<add_code_after_three_lines>),
     kFastCall, nullptr},
    {delete_blocks_from_html_file.name, as_method(deletion_entry<delete_blocks_from_html_file>),
     kFastCall, delete_blocks_from_html_file.doc},
    {delete_blocks_from_js_file.name, as_method(deletion_entry<delete_blocks_from_js_file>),
     kFastCall, delete_blocks_from_js_file.doc},
    {nullptr, nullptr, 0, nullptr},
};

namespace {

py::object joined(const py::list& lines, Py_ssize_t from, Py_ssize_t to) {
    return py::str("").attr("join")(lines[py::slice(from, to, 1)]);
}

// Whether `after`, the text that follows the anchor line, is what a twin
// leaves there: the lines it copies (`copies` of them, or fewer where the
// file had fewer), the snippet, then those lines again and the rest of the
// file.  Where the copied lines reached the end of the file, the rest is
// empty and the text is exactly copies, snippet, copies.
bool copies_around(const py::list& lines, Py_ssize_t first, Py_ssize_t copies,
                   const py::object& after, py::handle code_to_add) {
    const auto count = static_cast<Py_ssize_t>(lines.size());
    if (count - first >= copies) {
        py::object copied = joined(lines, first, first + copies);
        if (truth(after.attr("startswith")(copied + code_to_add + copied))) return true;
    }
    const Py_ssize_t doubled = py::len(after) - py::len(code_to_add);
    if (doubled < 0 || doubled % 2 != 0) return false;
    py::object copied = after[py::slice(0, doubled / 2, 1)];
    Py_ssize_t copied_lines = copied.attr("count")("\n").cast<Py_ssize_t>();
    if (doubled > 0 && !truth(copied.attr("endswith")("\n"))) ++copied_lines;
    return copied_lines <= copies && after.equal(copied + code_to_add + copied);
}

}  // namespace

bool snippet_in_place(PyObject* module, const InsertionFunction& how, py::handle file_path,
                      py::handle code_to_add, py::handle target_line) {
    py::list lines = read_lines(Namespace(module).get(open_name), file_path);
    const auto count = static_cast<Py_ssize_t>(lines.size());
    for (Py_ssize_t i = 0; i < count; ++i) {
        py::object line = lines[i];
        if (!holds(line, target_line)) continue;
        py::object after = joined(lines, i + 1, count);
        const bool line_end = truth(line.attr("endswith")("\n"));
        if (how.placement == Placement::after_anchor_text) {
            // The snippet took the place of the anchor line's own line end.
            py::object rest = line_end ? py::str("\n") + after : after;
            return truth(rest.attr("startswith")(code_to_add));
        }
        if (copies_around(lines, i + 1, lines_copied(how.placement), after, code_to_add)) return true;
        // An anchor line that was the file's unended last line: the
        // snippet's leading line end now ends it, and the file ends with
        // the snippet.
        return line_end && (py::str("\n") + after).equal(code_to_add);
    }
    return false;
}

}  // namespace orv::installer
