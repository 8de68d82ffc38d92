#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Rendering/Material.h"
#include "Engine/Rendering/Mesh.h"
#include "Engine/Scene/Component.h"

namespace Engine {

// The mesh an object shows and its material. Whether it is drawn follows the component's
// enabled flag; the draw itself is not submitted yet (the scene's meshes are plain data
// until the mesh draw path lands).
class MeshRenderer : public Component {
public:
    Ref<Mesh> mesh;
    Ref<Material> material; // none: not drawn
};

} // namespace Engine
