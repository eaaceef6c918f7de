// The interpreter's number semantics, for code that must compute exactly as
// the interpreter would: ints stay exact ints of any size, floats are IEEE
// doubles, `round` is the builtin the module kept, comparisons are rich
// comparisons whose result is taken by its truth value, and every error is
// the interpreter's own exception.
#pragma once

#include "strategy/core/module.hpp"

namespace orv::strategy::pyops {

using py::handle;
using py::object;

object integer(long long value);
object real(double value);

object round2(handle x);  // round(x, 2) with the kept builtin
object round0(handle x);  // round(x) with the kept builtin

object add(handle a, handle b);
object sub(handle a, handle b);
object mul(handle a, handle b);
object truediv(handle a, handle b);
object mod(handle a, handle b);
object pow(handle a, handle b);
object neg(handle a);
object to_int(handle a);  // int(a)

using ::orv::truth;
bool lt(handle a, handle b);
bool le(handle a, handle b);
bool gt(handle a, handle b);
bool ge(handle a, handle b);
bool eq(handle a, handle b);  // `a == b`, no identity shortcut
bool ne(handle a, handle b);
bool contains(handle container, handle item);  // `item in container`

}  // namespace orv::strategy::pyops
