/*
 * Keeps one shared list of enabled canvases and filters it down to those with no active canvas
 * among their ancestors. Nesting is tested on each query rather than stored, so moving a canvas in
 * the hierarchy needs no update here.
 */
#include "Engine/UI/Canvas.h"

#include <algorithm>

#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {
bool BelowAnotherCanvas(const Canvas& canvas) {
    // Starts at the parent, so a canvas never counts as nested in itself.
    for (Transform* t = canvas.GetTransform().Parent(); t; t = t->Parent())
        for (Component* c : t->GetSceneObject().Components())
            if (dynamic_cast<Canvas*>(c) && !c->IsDestroyed() && c->IsActiveAndEnabled())
                return true;
    return false;
}
} // namespace

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> roots;
    RootCanvases(roots);
    return roots;
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* canvas : s_enabled)
        if (!BelowAnotherCanvas(*canvas))
            out.push_back(canvas);
}

void Canvas::OnEnable() {
    if (std::find(s_enabled.begin(), s_enabled.end(), this) == s_enabled.end())
        s_enabled.push_back(this);
}

void Canvas::OnDisable() { std::erase(s_enabled, this); }

} // namespace Engine
