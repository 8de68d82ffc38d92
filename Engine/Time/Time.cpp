/*
 * Advances the shared frame clocks and puts them back to their starting values.
 */
#include "Engine/Time/Time.h"

namespace Engine {

void Time::BeginFrame(double realDelta) {
    // A negative delta counts as zero, so neither clock runs backwards.
    if (realDelta < 0)
        realDelta = 0;
    s_unscaledDeltaTime = realDelta;
    s_realTime += realDelta;
    s_deltaTime = realDelta * s_timeScale;
    s_time += s_deltaTime;
    ++s_frameCount;
}

void Time::Reset() {
    s_time = s_deltaTime = s_realTime = s_unscaledDeltaTime = 0;
    s_frameCount = 0;
    s_timeScale = 1;
}

} // namespace Engine
