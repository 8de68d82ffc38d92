#pragma once

#include "Engine/Math/Vector2.h"
#include "Engine/Math/Vector3.h"
#include "Engine/Scene/Component.h"

namespace Engine {

// The layout rectangle of a UI object: where it sits inside its parent's rectangle.
// Plain data for now; local position and scale are those of the object's transform.
class RectTransform : public Component {
public:
    // The rectangle on the object, added when it has none yet.
    static RectTransform& Of(SceneObject& object);

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    Vector3 LocalPosition() const;
    void SetLocalPosition(Vector3 position);
    Vector3 LocalScale() const;
    void SetLocalScale(Vector3 scale);
};

} // namespace Engine
