#pragma once

#include "Engine/Core/Object.h"

namespace Engine {

// A stored data object: not part of the scene, made through Object::Create or found by
// resource name (Resources), destroyed by its owner.
class DataObject : public Object {
public:
    // Runs when the object is loaded by resource name.
    virtual void OnEnable() {}

protected:
    DataObject() = default;
};

} // namespace Engine
