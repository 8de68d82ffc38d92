#pragma once

#include <vector>

#include "Engine/Scene/Component.h"

namespace Engine {

// A world-space canvas: the UI objects with a layout rectangle (RectTransform) on its object
// and below it are laid out in its plane and drawn in their world pose. One UI unit is
// metresPerUnit metres along the canvas object's own axes (its transform may scale further);
// the UI's +x is the canvas's right, +y its up, and it is seen from its back (looking along
// its forward axis). A canvas below another one is part of the outer canvas.
class Canvas : public Component {
public:
    // A menu 2 m away in a 1280x720 view with a 60-degree vertical field of view sees
    // 720 / (2 * 2 m * tan 30) = 312 pixels per metre. At 2 mm per UI unit a font of 24 UI
    // units has an em of 48 mm there: 15 pixels, so body text of that size stays crisp.
    static constexpr float kMenuMetresPerUnit = 0.002f;
    static constexpr float kMenuBodyFontSize = 24;

    float metresPerUnit = kMenuMetresPerUnit;

    // Enabled canvases on active objects that are not below another canvas, in the order
    // they were enabled.
    static std::vector<Canvas*> RootCanvases();
    // The same into a list the caller keeps, so a frame need not allocate.
    static void RootCanvases(std::vector<Canvas*>& out);

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Canvas*> s_enabled;
};

} // namespace Engine
