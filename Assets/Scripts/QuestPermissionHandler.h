#pragma once

#include "Engine/Scene/Component.h"

namespace Viewer {

// Asks for all-files access on the headset: from Android API level 30 on, the file road
// reads shared storage only with it, and only the user can grant it on a settings screen.
// Opens that screen for this package at every launch until access is granted. Errors of the
// bridge are not caught: the creation step's boundary logs them and the app goes on.
class QuestPermissionHandler : public Engine::Component {
public:
    void Awake() override;
};

} // namespace Viewer
