#pragma once

#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Vector4.h"

#include <cstdint>
#include <variant>

namespace Engine {

// A value a draw program's parameter block receives: a buffer (its device address), an int,
// a float, a vec4 or a mat4.
using ShaderValue = std::variant<GraphicsBuffer, int32_t, float, Vector4, Matrix4x4>;

// Where a draw finds its parameter values, by handle (ShaderParams::PropertyToID). A value
// that is not found leaves the parameter zero; a buffer that is not found is an error.
class ShaderValueLookup {
public:
    virtual ~ShaderValueLookup() = default;
    virtual const ShaderValue* Find(int nameId) const = 0;
};

} // namespace Engine
