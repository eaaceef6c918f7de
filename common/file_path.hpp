// Paths that the interpreter's `open` is given.
#pragma once

#include "common/module.hpp"

namespace orv {

// `open` takes an int (a bool too, or anything with __index__) as a file
// descriptor and closes it when done: that descriptor belongs to the caller,
// so such a path is refused with TypeError, in the words of os.fspath,
// before anything is asked of the file system.  str, bytes and os.PathLike
// paths pass.
void refuse_descriptor(py::handle file_path);

}  // namespace orv
