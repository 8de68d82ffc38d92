#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math/Color.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Vector2.h"

namespace Engine {

// What a quad shows; the quad program's UI_KIND_* (Shaders/UIQuads.glsl).
enum class UIQuadKind : uint32_t { Solid = 0, Coverage = 1, Rgba = 2, Disc = 3 };

// One quad as the quad program reads it (std430, 96 bytes): the parallelogram origin +
// axisX * s + axisY * t, texture coordinates in texels from uv[0..1] to uv[2..3], a colour
// and its texture (first word in the texel pool, width, height, kind).
struct UIQuadRecord {
    float origin[4];
    float axisX[4];
    float axisY[4];
    float uv[4];
    float color[4];
    uint32_t texture[4];
};
static_assert(sizeof(UIQuadRecord) == 96);

// A texture a quad samples: its pool slot (replaced by its first word once the pool is
// committed) and size.
struct UIQuadTexture {
    UIQuadKind kind = UIQuadKind::Solid;
    uint32_t slot = 0;
    int width = 0, height = 0;
};

// The quads of one pass, in drawing order. Quads are given as rectangles of a UI object's own
// space (its UIRect's localToWorld) and may be clipped to a rectangle of that space first.
class UIQuadBatch {
public:
    void Clear() { m_quads.clear(); }
    size_t Size() const { return m_quads.size(); }
    const std::vector<UIQuadRecord>& Quads() const { return m_quads; }
    std::vector<UIQuadRecord>& Quads() { return m_quads; }

    void AddSolid(const Matrix4x4& toWorld, Vector2 min, Vector2 size, Color color);
    // uvMin is at min (the rectangle's lower-left corner), uvMax at its upper-right corner.
    void AddTextured(const Matrix4x4& toWorld, Vector2 min, Vector2 size, Vector2 uvMin, Vector2 uvMax, Color color,
                     const UIQuadTexture& texture);
    // The part inside [clipMin, clipMin + clipSize], its texture coordinates cut alike.
    void AddClipped(const Matrix4x4& toWorld, Vector2 min, Vector2 size, Vector2 uvMin, Vector2 uvMax, Color color,
                    const UIQuadTexture& texture, Vector2 clipMin, Vector2 clipSize);
    // A quad given in world space directly.
    void AddWorld(const float origin[3], const float axisX[3], const float axisY[3], Vector2 uvMin, Vector2 uvMax,
                  Color color, const UIQuadTexture& texture);

private:
    std::vector<UIQuadRecord> m_quads;
};

} // namespace Engine
