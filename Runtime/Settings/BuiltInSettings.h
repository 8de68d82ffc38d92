#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Rendering/Shader.h"
#include "Runtime/Settings/OrvexSettings.h"

namespace Orvex {

// The splat draw programs the app ships (SH_BANDS_0..3), blending premultiplied colour back
// to front, each with its layout's preparation kernel: the uncompressed layout's and the
// packed layout's.
Engine::Ref<Engine::Shader> CreateBuiltInDrawShader();
Engine::Ref<Engine::Shader> CreateBuiltInPackedDrawShader();

// The settings object the app ships: the embedded sort, depth-key and surviving-order
// programs, and one material set per layout, both drawn with the given draw program (none:
// each layout's embedded one).
Engine::Ref<OrvexSettings> CreateBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader = {});

// Registers CreateBuiltInSettings under the resource name "OrvexSettings".
void RegisterBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader = {});

} // namespace Orvex
