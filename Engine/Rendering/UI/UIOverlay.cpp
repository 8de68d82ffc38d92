/*
 * Queues world-space lines and dots in shared static lists, dropping those without size or
 * opacity, until Clear empties both.
 */
#include "Engine/Rendering/UI/UIOverlay.h"

namespace Engine {

void UIOverlay::AddLine(Vector3 from, Vector3 to, float width, Color color) {
    if (width > 0 && color.a > 0)
        s_lines.push_back({from, to, width, color});
}

void UIOverlay::AddDot(Vector3 position, float radius, Color color) {
    if (radius > 0 && color.a > 0)
        s_dots.push_back({position, radius, color});
}

void UIOverlay::Clear() {
    s_lines.clear();
    s_dots.clear();
}

} // namespace Engine
