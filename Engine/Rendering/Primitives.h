#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

enum class PrimitiveType { Plane };

// Ready-made shapes.
//   Plane: an object "Plane" with a flat 10 x 10 square in its local XZ plane facing up
//   (+Y), centred on its origin; a MeshRenderer showing it (one mesh shared by all planes)
//   and a Collider of size (10, 0, 10).
class Primitives {
public:
    static Ref<SceneObject> CreatePrimitive(PrimitiveType type);
};

} // namespace Engine
