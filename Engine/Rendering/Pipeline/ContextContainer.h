#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "Engine/Gpu/RenderTarget.h"
#include "Engine/Math/Matrix4x4.h"

namespace Engine {

class Camera;

// The pipeline's data of the camera being rendered.
struct CameraFrameData {
    Camera* camera = nullptr;
    RenderTarget target;  // none when the camera has nowhere to draw
    Matrix4x4 view;
    Matrix4x4 projection;
};

// The frame's data as a pass records: items by type, owned by the pipeline.
class ContextContainer {
public:
    template <class T>
    void Set(T* item) { m_items[std::type_index(typeid(T))] = item; }

    // Throws when the frame holds no item of that type.
    template <class T>
    T& Get() const {
        auto it = m_items.find(std::type_index(typeid(T)));
        if (it == m_items.end() || !it->second)
            throw std::logic_error(std::string("ContextContainer::Get(): the frame holds no ") + typeid(T).name());
        return *static_cast<T*>(it->second);
    }

private:
    std::unordered_map<std::type_index, void*> m_items;
};

} // namespace Engine
