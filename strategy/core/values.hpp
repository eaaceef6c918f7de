// Small pieces of the interpreter's semantics that the session needs besides
// the number operations of pyops: subscripting, two-item unpacking, counting
// with the kept range, string constants compared by ==.
#pragma once

#include "strategy/core/pyops.hpp"

#include <cstdint>
#include <functional>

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

// `with manager as target: result = body(target)`, as the interpreter runs
// it: __enter__ and then __exit__ looked up on the manager's type (TypeError
// with the interpreter's message when one is missing), __enter__ called;
// after the body __exit__(None, None, None); when the body raises (a Python
// error, or a C++ exception translated to its Python error first),
// __exit__(type, value, traceback): an error raised by __exit__ then carries
// the body's error as its __context__, a true answer swallows the body's
// error (the result is then null), a false one lets it go on.
object with_block(handle manager, const std::function<object(handle)>& body);

// `value == text`, the interpreter's equality with a str.
bool equals(handle value, const char* text);

// A new str object.
object text(const char* value);

}  // namespace orv::strategy::values
