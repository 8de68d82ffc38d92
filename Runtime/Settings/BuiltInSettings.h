#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Rendering/Shader.h"
#include "Runtime/Settings/OrvexSettings.h"

namespace Orvex {

// The settings object the app ships: the embedded sort, depth-key and surviving-order
// programs, and one material set per layout made from the given draw program.
Engine::Ref<OrvexSettings> CreateBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader);

// Registers CreateBuiltInSettings under the resource name "OrvexSettings".
void RegisterBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader);

} // namespace Orvex
