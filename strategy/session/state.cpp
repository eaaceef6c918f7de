/*
 * Reads session parameters from their interpreter objects on demand; setting() needs number to
 * hold the list already.
 */
#include "strategy/session/state.hpp"

#include "strategy/pyops.hpp"
#include "strategy/session/values.hpp"

namespace orv::strategy {

py::object Session::setting(long i) const { return values::item(number, i); }

bool Session::live_stats() const { return pyops::truth(liveStats); }

}  // namespace orv::strategy
