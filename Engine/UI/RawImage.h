#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Images/Texture2D.h"
#include "Engine/Math/Color.h"
#include "Engine/Scene/Component.h"

namespace Engine {

// A UI view that shows a texture tinted by a colour. It either borrows the texture
// (SetTexture) or holds it (AdoptTexture); a held texture is destroyed when the view lets it
// go: on replacement or when the view itself is destroyed.
class RawImage : public Component {
public:
    RawImage() = default;
    ~RawImage() override;

    // None when no texture is set or it was destroyed.
    Texture2D* GetTexture() const { return m_texture.Get(); }
    // Shows a texture someone else owns.
    void SetTexture(Ref<Texture2D> texture);
    // Shows a texture this view alone holds.
    void AdoptTexture(Ref<Texture2D> texture);
    bool HoldsTexture() const { return m_holdsTexture && m_texture; }

    Color GetColor() const { return m_color; }
    void SetColor(Color color) { m_color = color; }

private:
    void Replace(Ref<Texture2D> texture, bool hold);

    Ref<Texture2D> m_texture;
    bool m_holdsTexture = false;
    Color m_color = Color::White();
};

} // namespace Engine
