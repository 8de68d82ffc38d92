#pragma once

#include "Engine/Core/Object.h"

namespace Engine {

// A stored data object: not part of the scene, made through Object::Create or found by
// resource name (Resources), destroyed by its owner.
class DataObject : public Object {
protected:
    DataObject() = default;
};

} // namespace Engine
