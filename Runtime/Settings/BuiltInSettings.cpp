#include "Runtime/Settings/BuiltInSettings.h"

#include "Engine/Core/Resources.h"
#include "Engine/Rendering/Material.h"
#include "Runtime/Shaders/RadixSortProgram.h"
#include "Runtime/Shaders/SplatDrawProgram.h"
#include "Runtime/Shaders/SplatDepthPackedProgram.h"
#include "Runtime/Shaders/SplatDepthProgram.h"
#include "Runtime/Shaders/SplatInitOrderPackedProgram.h"
#include "Runtime/Shaders/SplatInitOrderProgram.h"

namespace Orvex {

Engine::Ref<Engine::Shader> CreateBuiltInDrawShader() {
    return Engine::Object::Create<Engine::Shader>(&Shaders::SplatDraw(), "SplatDraw", Engine::BlendMode::Premultiplied);
}

Engine::Ref<OrvexSettings> CreateBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader) {
    using Engine::Object;
    Engine::Ref<OrvexSettings> settings = Object::Create<OrvexSettings>();
    settings->SetName(OrvexSettings::k_orvexSettingsResourcesPath);
    settings->ComputeShader = Engine::ComputeProgram(Shaders::RadixSort());

    Engine::Ref<OrvexMaterial> uncompressed = Object::Create<OrvexMaterial>();
    uncompressed->SetName("Uncompressed");
    uncompressed->DefaultMaterial = Object::Create<Engine::Material>(drawShader ? drawShader : CreateBuiltInDrawShader());
    uncompressed->CalcDepthShader = Engine::ComputeProgram(Shaders::SplatDepth());
    uncompressed->InitOrderShader = Engine::ComputeProgram(Shaders::SplatInitOrder());
    settings->Materials.push_back(uncompressed);

    // Index 1, the packed layout. It draws with the same draw program for now.
    Engine::Ref<OrvexMaterial> packed = Object::Create<OrvexMaterial>();
    packed->SetName("Spark");
    if (drawShader)
        packed->DefaultMaterial = Object::Create<Engine::Material>(drawShader);
    packed->CalcDepthShader = Engine::ComputeProgram(Shaders::SplatDepthPacked());
    packed->InitOrderShader = Engine::ComputeProgram(Shaders::SplatInitOrderPacked());
    settings->Materials.push_back(packed);
    return settings;
}

void RegisterBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader) {
    Engine::Resources::Register(OrvexSettings::k_orvexSettingsResourcesPath, [drawShader] {
        return Engine::Ref<Engine::DataObject>(CreateBuiltInSettings(drawShader));
    });
}

} // namespace Orvex
