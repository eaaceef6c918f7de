// Reading a host text file whole and putting a new text in its place, through
// the interpreter's own `open` (text mode, default encoding, universal
// newlines) and `os` module.
#pragma once

#include <pybind11/pybind11.h>

namespace orv::installer {
namespace py = pybind11;

// `with open(file_path, "r") as file: lines = file.readlines()`, as a list.
// A file descriptor (an int or bool, or an object with __index__) is refused
// with TypeError before anything is opened.
py::list read_lines(py::handle open, py::handle file_path);

// Rewrites the file at `file_path` with `new_lines` (one `writelines` through
// `open(..., "w")`, so the encoding and line separators are those of an
// in-place rewrite).
//
// Where it is safe, the file is never left empty or half-written: the text
// goes to a new hidden file in the same folder, which then replaces the old
// one.  The new file is created with no more than the old one's owner
// permission bits, then given the old file's owner and group (where the
// process may) and its full permission bits, before any text is written.  A
// symbolic link is followed and stays a link.  A file that
// `open(file_path, "a")` refuses is left alone, as an in-place rewrite would
// leave it.  On any failure the new file is removed, the old one is whole and
// the error is raised.  New files that an earlier, killed process left beside
// the same file are removed.
//
// Where a new file cannot take the old one's place, the file is rewritten in
// place (`with open(file_path, "w") as file: file.writelines(new_lines)`): a
// target that is not a regular file (a device, a FIFO) or has several hard
// links, a folder that refuses a new file (no permission, or a name too long
// for the new file's) or refuses to let it replace the old one (a sticky
// folder whose file belongs to another user), or a new file that cannot take
// the old one's permission bits.
void rewrite_lines(py::handle open, py::handle file_path, py::handle new_lines);

}  // namespace orv::installer
