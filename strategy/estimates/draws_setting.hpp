// The environment variable ORV_DRAWS: how the native draws do the
// generator's block work, read each time they take the generator's state.
//   unset, empty or "auto": with AVX2 where this processor runs it, else scalar;
//   "scalar": one word at a time;
//   "avx2": with AVX2; RuntimeError where this processor cannot run it.
// Any other value is a ValueError.  Both ways give the same draws.
#pragma once

#include "strategy/estimates/mt19937.hpp"

namespace orv::strategy::estimates {

Mt19937::Refill refill_setting();

}  // namespace orv::strategy::estimates
