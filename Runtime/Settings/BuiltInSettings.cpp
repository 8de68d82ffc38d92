/*
 * Assembles the renderer's default configuration in code from embedded shader programs.
 * CreateBuiltInSettings makes the settings object with the sort program and two material sets, and
 * takes the draw shaders from CreateDrawShader unless the caller passes one.
 * RegisterBuiltInSettings puts that factory behind the resource name that OrvexSettings::Instance
 * loads, so it has to run before the first load that relies on it.
 */
#include "Runtime/Settings/BuiltInSettings.h"

#include "Engine/Core/Resources.h"
#include "Engine/Rendering/Material.h"
#include "Runtime/Shaders/RadixSortProgram.h"
#include "Runtime/Shaders/SplatDrawProgram.h"
#include "Runtime/Shaders/SplatDepthPackedProgram.h"
#include "Runtime/Shaders/SplatDepthProgram.h"
#include "Runtime/Shaders/SplatInitOrderPackedProgram.h"
#include "Runtime/Shaders/SplatInitOrderProgram.h"
#include "Runtime/Shaders/SplatPreparePackedProgram.h"
#include "Runtime/Shaders/SplatPrepareProgram.h"

namespace Orvex {

namespace {

// The draw program of both layouts reads only what the layout's kernel prepared, one record
// per slot of the order buffer; the scratch lives as long as that buffer.
Engine::Ref<Engine::Shader> CreateDrawShader(const Engine::ComputeProgramSource& prepare, const char* name) {
    // Both layouts share this draw program; only the preparation kernel differs, since it alone
    // reads the layout's own buffers.
    auto shader = Engine::Object::Create<Engine::Shader>(&Shaders::SplatDraw(), name, Engine::BlendMode::Premultiplied);
    Engine::DrawPreparation preparation;
    preparation.source = &prepare;
    preparation.kernel = "Prepare";
    preparation.threadGroupSize = 256;
    // Names the shader property that holds the number of splats per instance, so the value is not
    // fixed here and can follow the settings.
    preparation.itemsPerInstance = "_SplatInstanceSize";
    // Bytes per prepared record, which must match the record the kernel writes: 128 slots take
    // 5120 bytes.
    preparation.itemStride = 40;  // SplatPrepareRecord.glsl
    preparation.scratch = "_PreparedSplats";
    preparation.owner = "_OrderBuffer";
    shader->SetPreparation(std::move(preparation));
    return shader;
}

} // namespace

Engine::Ref<Engine::Shader> CreateBuiltInDrawShader() { return CreateDrawShader(Shaders::SplatPrepare(), "SplatDraw"); }

Engine::Ref<Engine::Shader> CreateBuiltInPackedDrawShader() {
    return CreateDrawShader(Shaders::SplatPreparePacked(), "SplatDrawPacked");
}

Engine::Ref<OrvexSettings> CreateBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader) {
    using Engine::Object;
    Engine::Ref<OrvexSettings> settings = Object::Create<OrvexSettings>();
    settings->SetName(OrvexSettings::k_orvexSettingsResourcesPath);
    settings->ComputeShader = Engine::ComputeProgram(Shaders::RadixSort());

    Engine::Ref<OrvexMaterial> uncompressed = Object::Create<OrvexMaterial>();
    uncompressed->SetName("Uncompressed");
    // A given shader serves both sets; without one, each set gets the shader whose kernel reads
    // its layout.
    uncompressed->DefaultMaterial = Object::Create<Engine::Material>(drawShader ? drawShader : CreateBuiltInDrawShader());
    uncompressed->CalcDepthShader = Engine::ComputeProgram(Shaders::SplatDepth());
    uncompressed->InitOrderShader = Engine::ComputeProgram(Shaders::SplatInitOrder());
    // The order of the two push_back calls matters, because Materials is indexed by compression
    // mode: this set must be index 0.
    settings->Materials.push_back(uncompressed);

    // Index 1, the packed layout, with its own draw program unless one is given for both.
    Engine::Ref<OrvexMaterial> packed = Object::Create<OrvexMaterial>();
    packed->SetName("Spark");
    packed->DefaultMaterial = Object::Create<Engine::Material>(drawShader ? drawShader : CreateBuiltInPackedDrawShader());
    packed->CalcDepthShader = Engine::ComputeProgram(Shaders::SplatDepthPacked());
    packed->InitOrderShader = Engine::ComputeProgram(Shaders::SplatInitOrderPacked());
    settings->Materials.push_back(packed);
    // Fields not set here keep their class defaults, such as 128 quads per instance and a
    // MaxRenderOrder of 1.
    return settings;
}

void RegisterBuiltInSettings(const Engine::Ref<Engine::Shader>& drawShader) {
    // The lambda captures the shader reference by value, so it stays valid after this call
    // returns, until the factory runs.
    Engine::Resources::Register(OrvexSettings::k_orvexSettingsResourcesPath, [drawShader] {
        return Engine::Ref<Engine::DataObject>(CreateBuiltInSettings(drawShader));
    });
}

} // namespace Orvex
