#include "Engine/UI/RawImage.h"

namespace Engine {

// The texture goes in the destructor rather than in OnDestroy: a view that never woke (built
// under an inactive panel) gets no OnDestroy, and its texture would stay behind.
RawImage::~RawImage() {
    if (m_holdsTexture)
        Object::Destroy(m_texture.Get());
}

void RawImage::SetTexture(Ref<Texture2D> texture) { Replace(std::move(texture), false); }

void RawImage::AdoptTexture(Ref<Texture2D> texture) { Replace(std::move(texture), true); }

void RawImage::Replace(Ref<Texture2D> texture, bool hold) {
    if (m_holdsTexture && m_texture != texture)
        Object::Destroy(m_texture.Get());
    m_texture = std::move(texture);
    m_holdsTexture = hold && m_texture;
}

} // namespace Engine
