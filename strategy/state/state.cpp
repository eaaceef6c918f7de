/*
 * Both accessors go through the interpreter objects held in Session, keeping no converted copy
 * that could go stale.
 */
#include "strategy/state/state.hpp"

#include "strategy/core/pyops.hpp"
#include "strategy/core/values.hpp"

namespace orv::strategy {

py::object Session::setting(long i) const { return values::item(number, i); }

bool Session::live_stats() const { return pyops::truth(liveStats); }

}  // namespace orv::strategy
