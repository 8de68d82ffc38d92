#include "Engine/Rendering/Primitives.h"

#include "Engine/Rendering/MeshRenderer.h"
#include "Engine/Scene/Collider.h"

namespace Engine {

namespace {
constexpr float kPlaneHalfSize = 5;

// One mesh shared by every plane, as built-in meshes are; made again once destroyed (a
// World's end destroys every object).
Ref<Mesh> PlaneMesh() {
    static Ref<Mesh> shared;
    if (shared)
        return shared;
    Ref<Mesh> mesh = Object::Create<Mesh>();
    mesh->SetName("Plane");
    mesh->SetVertices({{-kPlaneHalfSize, 0, -kPlaneHalfSize},
                       {-kPlaneHalfSize, 0, kPlaneHalfSize},
                       {kPlaneHalfSize, 0, kPlaneHalfSize},
                       {kPlaneHalfSize, 0, -kPlaneHalfSize}});
    // Clockwise seen from above, the front face in a left-handed frame.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    shared = mesh;
    return mesh;
}
} // namespace

Ref<SceneObject> Primitives::CreatePrimitive(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Plane: {
        Ref<SceneObject> plane = SceneObject::Create("Plane");
        Ref<MeshRenderer> renderer = plane->AddComponent<MeshRenderer>();
        renderer->mesh = PlaneMesh();
        Ref<Collider> collider = plane->AddComponent<Collider>();
        collider->size = {2 * kPlaneHalfSize, 0, 2 * kPlaneHalfSize};
        return plane;
    }
    }
    return nullptr;
}

} // namespace Engine
