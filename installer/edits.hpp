// The installer's text edits: three insertion functions (a snippet after the
// first line that holds an anchor) and two deletion functions (marked blocks
// out of an HTML or JavaScript file).
#pragma once

#include <Python.h>

namespace orv::installer {

// Function table of the five module functions, in binding order.
extern PyMethodDef edit_functions[];

}  // namespace orv::installer
