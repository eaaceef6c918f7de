// Small pieces of the interpreter's semantics that the session needs besides
// the number operations of pyops: subscripting, two-item unpacking, counting
// with the kept range, string constants compared by ==.
#pragma once

#include "strategy/pyops.hpp"

#include <cstdint>

namespace orv::strategy::values {

using py::handle;
using py::object;

// container[index], index an int object (negative indices as the container
// treats them).
object item(handle container, long index);

// `a, b = value`: the interpreter's unpacking, with its TypeError and
// ValueError messages.
std::pair<object, object> unpack2(handle value);

// The turns of `for _ in range(count)`, with the kept range: the range is
// formed once (TypeError for a count that is not an integer), then each
// next() says whether another turn is due.  Any int counts, sys.maxsize and
// beyond included: up to 2**64 - 1 turns are counted in a 64-bit counter,
// and a larger range is walked by its own iterator, as the interpreter does.
class Repeat {
  public:
    explicit Repeat(handle count);
    bool next();

  private:
    std::uint64_t left_ = 0;
    object iterator_;  // only for a range longer than 2**64 - 1
};

// `value == text`, the interpreter's equality with a str.
bool equals(handle value, const char* text);

// A new str object.
object text(const char* value);

}  // namespace orv::strategy::values
