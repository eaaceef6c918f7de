// Small pieces of the interpreter's semantics that the session needs besides
// the number operations of pyops: subscripting, two-item unpacking, counting
// with the kept range, string constants compared by ==.
#pragma once

#include "strategy/core/pyops.hpp"

namespace orv::strategy::values {

using py::handle;
using py::object;

// container[index], index an int object (negative indices as the container
// treats them).
object item(handle container, long index);

// `a, b = value`: the interpreter's unpacking, with its TypeError and
// ValueError messages.
std::pair<object, object> unpack2(handle value);

// len(range(count)) with the kept range: how many times `for _ in
// range(count)` runs.  TypeError for a count that is not an integer.
Py_ssize_t repeat_count(handle count);

// `value == text`, the interpreter's equality with a str.
bool equals(handle value, const char* text);

// A new str object.
object text(const char* value);

}  // namespace orv::strategy::values
