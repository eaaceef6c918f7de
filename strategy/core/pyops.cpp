/*
 * Wraps the C API's number and comparison calls so that callers work with owning objects and C++
 * exceptions. Each arithmetic result passes through steal_or_throw, which takes over the new
 * reference or throws the pending Python error. Comparisons go through one helper that reduces the
 * answer to a bool, and rounding calls the builtin kept in the module state, so it needs a module
 * body that has run.
 */
#include "strategy/core/pyops.hpp"

namespace orv::strategy::pyops {

namespace {

object number_result(PyObject* p) { return steal_or_throw(p); }

// The comparison may return an object other than True or False, so its truth is asked separately,
// and either step can throw.
bool compare(handle a, handle b, int op) {
    object r = steal_or_throw(PyObject_RichCompare(a.ptr(), b.ptr(), op));
    return truth(r);
}

}  // namespace

object integer(long long value) { return steal_or_throw(PyLong_FromLongLong(value)); }
object real(double value) { return steal_or_throw(PyFloat_FromDouble(value)); }

object round2(handle x) {
    object two = integer(2);  // the interpreter's own small int, no allocation
    PyObject* args[] = {x.ptr(), two.ptr()};
    return steal_or_throw(PyObject_Vectorcall(kept().round, args, 2, nullptr));
}

// Without a digits argument, round gives an int for a float and sends ties to the even neighbour:
// 2.5 becomes 2 and 3.5 becomes 4.
object round0(handle x) {
    PyObject* args[] = {x.ptr()};
    return steal_or_throw(PyObject_Vectorcall(kept().round, args, 1, nullptr));
}

object add(handle a, handle b) { return number_result(PyNumber_Add(a.ptr(), b.ptr())); }
object sub(handle a, handle b) { return number_result(PyNumber_Subtract(a.ptr(), b.ptr())); }
object mul(handle a, handle b) { return number_result(PyNumber_Multiply(a.ptr(), b.ptr())); }
object truediv(handle a, handle b) { return number_result(PyNumber_TrueDivide(a.ptr(), b.ptr())); }
// For ints and floats the result takes the sign of the divisor, unlike C's %: -1 mod 5 is 4.
object mod(handle a, handle b) { return number_result(PyNumber_Remainder(a.ptr(), b.ptr())); }
// None as the third operand means no modulus, as in a ** b.
object pow(handle a, handle b) { return number_result(PyNumber_Power(a.ptr(), b.ptr(), Py_None)); }
object neg(handle a) { return number_result(PyNumber_Negative(a.ptr())); }
// Truncates floats toward zero: -2.7 becomes -2.
object to_int(handle a) { return number_result(PyNumber_Long(a.ptr())); }

bool lt(handle a, handle b) { return compare(a, b, Py_LT); }
bool le(handle a, handle b) { return compare(a, b, Py_LE); }
bool gt(handle a, handle b) { return compare(a, b, Py_GT); }
bool ge(handle a, handle b) { return compare(a, b, Py_GE); }
bool eq(handle a, handle b) { return compare(a, b, Py_EQ); }
bool ne(handle a, handle b) { return compare(a, b, Py_NE); }

// The C call answers 1, 0 or -1, and -1 must become an exception before the bool conversion, which
// would read it as true.
bool contains(handle container, handle item) {
    int r = PySequence_Contains(container.ptr(), item.ptr());
    if (r < 0) throw py::error_already_set();
    return r != 0;
}

}  // namespace orv::strategy::pyops
