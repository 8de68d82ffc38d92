#pragma once

#include <map>
#include <optional>
#include <variant>

#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Math/Matrix4x4.h"

namespace Engine {

// Per-draw values by parameter handle (ShaderParams::PropertyToID): buffers, integers,
// floats and matrices. A later Set of the same handle replaces the earlier value.
class MaterialPropertyBlock {
public:
    using Value = std::variant<GraphicsBuffer, int, float, Matrix4x4>;

    void SetBuffer(int id, const GraphicsBuffer& buffer) { m_values[id] = buffer; }
    void SetInt(int id, int value) { m_values[id] = value; }
    void SetFloat(int id, float value) { m_values[id] = value; }
    void SetMatrix(int id, const Matrix4x4& value) { m_values[id] = value; }

    std::optional<GraphicsBuffer> GetBuffer(int id) const { return Get<GraphicsBuffer>(id); }
    std::optional<int> GetInt(int id) const { return Get<int>(id); }
    std::optional<float> GetFloat(int id) const { return Get<float>(id); }
    std::optional<Matrix4x4> GetMatrix(int id) const { return Get<Matrix4x4>(id); }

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
