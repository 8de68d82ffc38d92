/*
 * Turns rectangles in a UI object's plane into world-space quad records, appended in call order.
 * AddSolid and AddClipped both pass through AddTextured, which transforms the rectangle, and
 * AddWorld packs the record.
 */
#include "Engine/Rendering/UI/UIQuadBatch.h"

#include <algorithm>

namespace Engine {

void UIQuadBatch::AddSolid(const Matrix4x4& toWorld, Vector2 min, Vector2 size, Color color) {
    // The default UIQuadTexture has kind Solid, so the texture coordinates can be zero.
    AddTextured(toWorld, min, size, {0, 0}, {0, 0}, color, {});
}

void UIQuadBatch::AddTextured(const Matrix4x4& toWorld, Vector2 min, Vector2 size, Vector2 uvMin, Vector2 uvMax,
                              Color color, const UIQuadTexture& texture) {
    // The corner is transformed as a point and takes the translation; the edges are transformed as
    // vectors and take only rotation and scale.
    const Vector3 o = toWorld.MultiplyPoint3x4({min.x, min.y, 0});
    const Vector3 x = toWorld.MultiplyVector({size.x, 0, 0});
    const Vector3 y = toWorld.MultiplyVector({0, size.y, 0});
    const float origin[3] = {o.x, o.y, o.z}, axisX[3] = {x.x, x.y, x.z}, axisY[3] = {y.x, y.y, y.z};
    AddWorld(origin, axisX, axisY, uvMin, uvMax, color, texture);
}

void UIQuadBatch::AddClipped(const Matrix4x4& toWorld, Vector2 min, Vector2 size, Vector2 uvMin, Vector2 uvMax,
                             Color color, const UIQuadTexture& texture, Vector2 clipMin, Vector2 clipSize) {
    // uvAt divides by the size, so empty rectangles must leave here.
    if (size.x <= 0 || size.y <= 0)
        return;
    const float x0 = std::max(min.x, clipMin.x), x1 = std::min(min.x + size.x, clipMin.x + clipSize.x);
    const float y0 = std::max(min.y, clipMin.y), y1 = std::min(min.y + size.y, clipMin.y + clipSize.y);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Maps a clipped corner back to its share of the full rectangle: with x from 0 to 10 and u
    // from 0 to 20, a cut at x 4 gives s 0.4 and u 8.
    auto uvAt = [&](float x, float y) {
        const float s = (x - min.x) / size.x, t = (y - min.y) / size.y;
        return Vector2(uvMin.x + (uvMax.x - uvMin.x) * s, uvMin.y + (uvMax.y - uvMin.y) * t);
    };
    AddTextured(toWorld, {x0, y0}, {x1 - x0, y1 - y0}, uvAt(x0, y0), uvAt(x1, y1), color, texture);
}

void UIQuadBatch::AddWorld(const float origin[3], const float axisX[3], const float axisY[3], Vector2 uvMin,
                           Vector2 uvMax, Color color, const UIQuadTexture& texture) {
    m_quads.push_back(UIQuadRecord{
        {origin[0], origin[1], origin[2], 1},
        {axisX[0], axisX[1], axisX[2], 0},
        {axisY[0], axisY[1], axisY[2], 0},
        {uvMin.x, uvMin.y, uvMax.x, uvMax.y},
        {color.r, color.g, color.b, color.a},
        {texture.slot, uint32_t(texture.width), uint32_t(texture.height), static_cast<uint32_t>(texture.kind)},
    });
}

} // namespace Engine
