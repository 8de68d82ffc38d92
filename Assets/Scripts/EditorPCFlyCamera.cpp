/*
 * Destroys the component in Start and leaves its scene object in place.
 */
#include "Assets/Scripts/EditorPCFlyCamera.h"

namespace Viewer {

void EditorPCFlyCamera::Start() { Engine::Object::Destroy(this); }

} // namespace Viewer
