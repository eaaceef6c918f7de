// Argument binding for module functions that take every parameter by
// position or by keyword (METH_FASTCALL | METH_KEYWORDS).
//
// The checks run in a fixed order and raise TypeError with the messages the
// interpreter's compiled extension modules give:
//   1. the positional count ("f() takes exactly N positional arguments (K given)");
//   2. each parameter not given by position, looked up among the keywords in
//      parameter order (a missing one reports its own index as "given");
//   3. the keywords left over, in call order: a non-string keyword, one that
//      repeats a positional parameter, or one that names no parameter.
#pragma once

#include <Python.h>

#include <cstddef>
#include <initializer_list>

namespace orv {

struct Signature {
    const char* name;                    // function name used in messages
    const char* const* params;           // parameter names, in order
    Py_ssize_t count;                    // number of parameters
};

// Binds args/kwnames to `out[0..count-1]` (borrowed references).
// Returns false with a TypeError set when the call does not bind every
// parameter exactly once.
bool bind_arguments(const Signature& sig, PyObject* const* args, Py_ssize_t nargsf,
                    PyObject* kwnames, PyObject** out);

}  // namespace orv
