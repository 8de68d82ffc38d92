#pragma once

#include <optional>

#include "Engine/Core/Ref.h"
#include "Engine/Math/Vector3.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

struct TeleportRequest {
    Vector3 destinationPosition;
};

// Moves the XR rig to where a teleportation area was pointed at. A queued request is carried
// out in the provider's next per-frame step; a later request replaces one not yet carried out.
// This stands in for the headset platform's locomotion: the desktop host drives it with
// pointer rays, the headset with its controllers.
class TeleportationProvider : public Component {
public:
    // The object moved; none: the provider's own object.
    Ref<SceneObject> rig;

    void QueueTeleportRequest(const TeleportRequest& request) { m_pending = request; }
    bool HasPendingRequest() const { return m_pending.has_value(); }

    void Update() override;

private:
    std::optional<TeleportRequest> m_pending;
};

} // namespace Engine
