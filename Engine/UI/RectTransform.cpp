/*
 * Finds or adds an object's layout rectangle, and forwards local position and scale to the
 * transform so that they are stored only there.
 */
#include "Engine/UI/RectTransform.h"

#include "Engine/Scene/SceneObject.h"

namespace Engine {

RectTransform& RectTransform::Of(SceneObject& object) {
    // An existing rectangle keeps its values; a new one starts with the class defaults.
    if (RectTransform* rect = object.GetComponent<RectTransform>())
        return *rect;
    return *object.AddComponent<RectTransform>();
}

Vector3 RectTransform::LocalPosition() const { return GetTransform().LocalPosition(); }
void RectTransform::SetLocalPosition(Vector3 position) { GetTransform().SetLocalPosition(position); }
Vector3 RectTransform::LocalScale() const { return GetTransform().LocalScale(); }
void RectTransform::SetLocalScale(Vector3 scale) { GetTransform().SetLocalScale(scale); }

} // namespace Engine
