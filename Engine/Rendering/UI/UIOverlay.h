#pragma once

#include <vector>

#include "Engine/Math/Color.h"
#include "Engine/Math/Vector3.h"

namespace Engine {

// World-space marks drawn after every canvas, in every camera: lines (flat strips turned to
// face the camera) and round dots (discs facing it). Sizes are in metres. The list is emptied
// at the end of each frame, so whoever draws a mark adds it again in every frame it shows.
class UIOverlay {
public:
    struct Line {
        Vector3 from, to;
        float width;
        Color color;
    };
    struct Dot {
        Vector3 position;
        float radius;
        Color color;
    };

    static void AddLine(Vector3 from, Vector3 to, float width, Color color);
    static void AddDot(Vector3 position, float radius, Color color);
    static void Clear();

    static const std::vector<Line>& Lines() { return s_lines; }
    static const std::vector<Dot>& Dots() { return s_dots; }
    static bool Empty() { return s_lines.empty() && s_dots.empty(); }

private:
    static inline std::vector<Line> s_lines;
    static inline std::vector<Dot> s_dots;
};

} // namespace Engine
