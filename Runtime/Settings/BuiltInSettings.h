#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Rendering/Shader.h"
#include "Runtime/Settings/OrvexSettings.h"

namespace Orvex {

// The splat draw program the app ships (uncompressed layout, SH_BANDS_0..3), blending
// premultiplied colour back to front.
Engine::Ref<Engine::Shader> CreateBuiltInDrawShader();

// The settings object the app ships: the embedded sort, depth-key and surviving-order
// programs, and one material set per layout drawn with the given draw program (none: the
// embedded one).
Engine::Ref<OrvexSettings> CreateBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader = {});

// Registers CreateBuiltInSettings under the resource name "OrvexSettings".
void RegisterBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader = {});

} // namespace Orvex
