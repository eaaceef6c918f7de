// Reading a host text file whole and putting a new text in its place, through
// the interpreter's own `open` (text mode, default encoding, universal
// newlines) and `os` module.
#pragma once

#include <pybind11/pybind11.h>

namespace orv::installer {
namespace py = pybind11;

// `with open(file_path, "r") as file: lines = file.readlines()`, as a list.
py::list read_lines(py::handle open, py::handle file_path);

// Rewrites the file at `file_path` with `new_lines` (one `writelines`), never
// leaving it empty or half-written: the text goes to a new file in the same
// folder (opened with `open(temp, "x")`, so the encoding and line separators
// are those of `open(file_path, "w")`), which then replaces the old one.
// A file that `open(file_path, "a")` refuses is left alone, as an in-place
// rewrite would leave it.  The new file takes the old one's permission bits
// where the platform allows; a symbolic link is followed and stays a link.
// On any failure the new file is removed, the old one is whole and the error
// is raised.
void rewrite_lines(py::handle open, py::handle file_path, py::handle new_lines);

}  // namespace orv::installer
