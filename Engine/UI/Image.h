#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Images/Texture2D.h"
#include "Engine/Math/Color.h"
#include "Engine/Scene/Component.h"

namespace Engine {

// A panel or picture: its layout rectangle filled with a colour, or with a texture tinted by
// it. A selectable on the same object tints it with its state's colour. The texture is
// borrowed; none (or destroyed) fills with the colour alone.
class Image : public Component {
public:
    Color color = Color::White();
    Ref<Texture2D> texture;
    // Fit the texture inside the rectangle at its own aspect ratio, centred.
    bool preserveAspect = false;
};

} // namespace Engine
