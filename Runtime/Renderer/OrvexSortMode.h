#pragma once

#include <cstdint>

namespace Orvex {

// When a renderer sorts and re-evaluates its cutouts.
enum class OrvexSortMode : uint32_t {
    Always = 0,             // sort and evaluate cutouts every frame
    SortEveryNFrames = 1,   // sort one frame in SortRefreshRate, cutouts at every sort
    CutoutsEveryNSorts = 2, // sort one frame in SortRefreshRate, cutouts one sort in CutoutsRefreshRate
};

} // namespace Orvex
