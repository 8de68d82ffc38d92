#pragma once

namespace Engine {

class SceneObject;

// What a pointer click carries to its handlers.
struct PointerEventData {
    SceneObject* pointerPress = nullptr; // the object that handles the click
    int clickCount = 1;
};

// A component that reacts to pointer clicks on its object (or on a descendant that has no
// handler of its own).
class IPointerClickHandler {
public:
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;

protected:
    ~IPointerClickHandler() = default;
};

} // namespace Engine
