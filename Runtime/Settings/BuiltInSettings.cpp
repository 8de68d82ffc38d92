#include "Runtime/Settings/BuiltInSettings.h"

#include "Engine/Core/Resources.h"
#include "Engine/Rendering/Material.h"
#include "Runtime/Shaders/RadixSortProgram.h"
#include "Runtime/Shaders/SplatDepthProgram.h"
#include "Runtime/Shaders/SplatInitOrderProgram.h"

namespace Orvex {

Engine::Ref<OrvexSettings> CreateBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader) {
    using Engine::Object;
    Engine::Ref<OrvexSettings> settings = Object::Create<OrvexSettings>();
    settings->SetName(OrvexSettings::k_orvexSettingsResourcesPath);
    settings->ComputeShader = Engine::ComputeProgram(Shaders::RadixSort());

    Engine::Ref<OrvexMaterial> uncompressed = Object::Create<OrvexMaterial>();
    uncompressed->SetName("Uncompressed");
    if (drawShader)
        uncompressed->DefaultMaterial = Object::Create<Engine::Material>(drawShader);
    uncompressed->CalcDepthShader = Engine::ComputeProgram(Shaders::SplatDepth());
    uncompressed->InitOrderShader = Engine::ComputeProgram(Shaders::SplatInitOrder());
    settings->Materials.push_back(uncompressed);
    return settings;
}

void RegisterBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader) {
    Engine::Resources::Register(OrvexSettings::k_orvexSettingsResourcesPath, [drawShader] {
        return Engine::Ref<Engine::DataObject>(CreateBuiltInSettings(drawShader));
    });
}

} // namespace Orvex
