// The six play loops, one `Loop` of hooks each, played by the per-spin cycle
// (strategy/cycle/loop.hpp) and chosen by the dispatch
// (strategy/session/dispatch.hpp).
#pragma once

#include "strategy/cycle/loop.hpp"

namespace orv::strategy {

// "Orv Tandrel Pim 1A" / "1B" (strategy/variants/ladder_1ab.cpp).
extern const Loop agressive_1ab;     // mode "Agressive"
extern const Loop conservative_1ab;  // mode "Conservative"

// "Orv Tandrel Pim F.T.W." (strategy/variants/ftw.cpp).
extern const Loop ftw_agressive;     // mode "Agressive"
extern const Loop ftw_conservative;  // mode "Conservative"

// "Orv Dacro Tandrel Pim" (strategy/variants/dacro.cpp); the mode is not read.
extern const Loop dacro_1ab;  // "Orv Dacro Tandrel Pim 1A" / "1B"
extern const Loop dacro_ftw;  // "Orv Dacro Tandrel Pim F.T.W."

}  // namespace orv::strategy
