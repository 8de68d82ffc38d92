#pragma once

#include <map>
#include <optional>
#include <variant>

#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Gpu/ShaderValue.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Vector4.h"

namespace Engine {

// Per-draw values by parameter handle (ShaderParams::PropertyToID): buffers, integers,
// floats, vectors and matrices. A later Set of the same handle replaces the earlier value.
class MaterialPropertyBlock {
public:
    using Value = ShaderValue;

    void SetBuffer(int id, const GraphicsBuffer& buffer) { m_values[id] = buffer; }
    void SetInt(int id, int value) { m_values[id] = int32_t(value); }
    void SetFloat(int id, float value) { m_values[id] = value; }
    void SetVector(int id, const Vector4& value) { m_values[id] = value; }
    void SetMatrix(int id, const Matrix4x4& value) { m_values[id] = value; }

    std::optional<GraphicsBuffer> GetBuffer(int id) const { return Get<GraphicsBuffer>(id); }
    std::optional<int> GetInt(int id) const { return Get<int32_t>(id); }
    std::optional<float> GetFloat(int id) const { return Get<float>(id); }
    std::optional<Vector4> GetVector(int id) const { return Get<Vector4>(id); }
    std::optional<Matrix4x4> GetMatrix(int id) const { return Get<Matrix4x4>(id); }

    // The value of any kind under the handle, or null.
    const Value* Find(int id) const {
        auto it = m_values.find(id);
        return it == m_values.end() ? nullptr : &it->second;
    }

    const std::map<int, Value>& Values() const { return m_values; }
    bool IsEmpty() const { return m_values.empty(); }
    void Clear() { m_values.clear(); }

private:
    template <typename T>
    std::optional<T> Get(int id) const {
        auto it = m_values.find(id);
        if (it == m_values.end() || !std::holds_alternative<T>(it->second))
            return std::nullopt;
        return std::get<T>(it->second);
    }

    std::map<int, Value> m_values;
};

} // namespace Engine
