#pragma once

#include <cstdint>

namespace Engine {

// Frame clocks. Scaled time follows TimeScale; real time does not. The frame loop advances
// both by the real time a frame took; tests drive a virtual clock through World::Step.
class Time {
public:
    static double TimeSinceStart() { return s_time; }          // scaled seconds
    static float DeltaTime() { return static_cast<float>(s_deltaTime); }
    static double RealtimeSinceStartup() { return s_realTime; } // unscaled seconds
    static float UnscaledDeltaTime() { return static_cast<float>(s_unscaledDeltaTime); }
    static int64_t FrameCount() { return s_frameCount; }
    static float TimeScale() { return s_timeScale; }
    static void SetTimeScale(float scale) { s_timeScale = scale < 0 ? 0 : scale; }

    // Called by the frame loop at the start of a frame.
    static void BeginFrame(double realDelta);
    static void Reset();

private:
    static inline double s_time = 0;
    static inline double s_deltaTime = 0;
    static inline double s_realTime = 0;
    static inline double s_unscaledDeltaTime = 0;
    static inline int64_t s_frameCount = 0;
    static inline float s_timeScale = 1;
};

} // namespace Engine
