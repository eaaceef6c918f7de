// The installer's text edits: three insertion functions (a snippet after the
// first line that holds an anchor) and two deletion functions (marked blocks
// out of an HTML or JavaScript file).
#pragma once

#include <pybind11/pybind11.h>

namespace orv::installer {
namespace py = pybind11;

// Where an insertion function puts its snippet, relative to the anchor line.
enum class Placement {
    after_anchor_text,       // in place of the anchor line's own line end
    after_next_line,         // after the anchor line and a copy of the next line
    after_next_three_lines,  // after the anchor line and copies of the next three
};

struct InsertionFunction {
    const char* name;
    Placement placement;
};

extern const InsertionFunction add_code_after_line;
extern const InsertionFunction add_code_after_two_lines;
extern const InsertionFunction add_code_after_three_lines;

// Function table of the five module functions, in binding order.
extern PyMethodDef edit_functions[];

// True when `code_to_add` already stands in the file exactly where `how`
// would put it after the file's first line that holds `target_line`.  Reads
// the file with the module's `open`; raises what reading raises.
bool snippet_in_place(PyObject* module, const InsertionFunction& how, py::handle file_path,
                      py::handle code_to_add, py::handle target_line);

}  // namespace orv::installer
