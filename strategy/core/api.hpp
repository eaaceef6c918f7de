// C entry points of the 17 module functions.  One-argument functions are
// METH_O; the others are METH_FASTCALL | METH_KEYWORDS and bind their
// parameters with orv::bind_arguments.
#pragma once

#include <Python.h>

namespace orv::strategy {

using FastFunction = PyObject* (*)(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                   PyObject* kwnames);

// helpers/rounding.cpp
PyObject* round_to_previous_multiple_of_0_05(PyObject* self, PyObject* number);
// As with the other entries here, the argument is borrowed and the result is a new reference, or
// null with a Python exception set. A C++ exception must not cross this boundary into the
// interpreter.
PyObject* round_to_previous_multiple_of_0_5(PyObject* self, PyObject* number);
PyObject* round_to_next_multiple_of_0_05(PyObject* self, PyObject* number);
PyObject* round_to_next_multiple_of_0_5(PyObject* self, PyObject* number);
PyObject* round_to_next_multiple_of_0_16(PyObject* self, PyObject* number);
PyObject* round_to_next_multiple_of_1_6(PyObject* self, PyObject* number);
PyObject* round_to_next_multiple_of_0_04(PyObject* self, PyObject* number);
PyObject* round_to_next_multiple_of_0_4(PyObject* self, PyObject* number);
PyObject* round_to_next_multiple_of_0_8(PyObject* self, PyObject* number);

// helpers/blocks.cpp
PyObject* nearest_multiple_of_4(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                PyObject* kwnames);
// In args the positional values come first, followed by the keyword values in the order of the
// kwnames tuple, which is null when the call has no keywords.
PyObject* nearest_multiple_of_5(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                PyObject* kwnames);

// helpers/settings.cpp
PyObject* read_data_from_file(PyObject* self, PyObject* file_path);
// This name is also listed in names:: (strategy/core/module.hpp) for lookups in the module's
// namespace, so a rename has to change both places.
PyObject* process_pause_mins(PyObject* self, PyObject* data);

// session/entry.cpp
PyObject* Orv_Tandrel_Pim_Strategy(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                   PyObject* kwnames);

// estimates/
PyObject* Orv_Tandrel_Pim_Simulator(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                    PyObject* kwnames);
// Also reachable through names::, where the lookup happens at each use, so rebinding the global in
// Python changes what such a lookup finds.
PyObject* Orv_Tandrel_Pim_Percentage(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                     PyObject* kwnames);
// Needs its row in the function table to be visible from Python; the declaration alone exports
// nothing.
PyObject* Orv_Tandrel_Pim_Optimal_Base_Unit(PyObject* self, PyObject* const* args,
                                            Py_ssize_t nargsf, PyObject* kwnames);

}  // namespace orv::strategy
