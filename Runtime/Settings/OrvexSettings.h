#pragma once

#include <string>
#include <vector>

#include "Engine/Core/DataObject.h"
#include "Engine/Core/Ref.h"
#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Rendering/Mesh.h"
#include "Runtime/Core/OrvexUtils.h"
#include "Runtime/Settings/OrvexMaterial.h"

namespace Orvex {

// The splat renderer's one global configuration, found by resource name and cached.
// When loaded it hands its sort program to the sorter and builds the shared quad mesh.
class OrvexSettings : public Engine::DataObject {
public:
    static constexpr const char* k_orvexSettingsResourcesPath = "OrvexSettings";
    static constexpr const char* k_orvexSettingsPath = "Assets/Orvex/Settings/Resources/OrvexSettings.asset";
    static constexpr const char* k_meshName = "OrvexMeshInstance";

    Engine::ComputeProgram ComputeShader; // the radix-sort program
    uint32_t SplatInstanceSize = 128;     // quads per instance of the shared mesh
    uint32_t UploadBatchSize = 100000;    // splats per frame of the batched upload
    uint32_t MaxRenderOrder = 1;          // 1..20
    bool DisplayBoundingBoxes = false;
    // If a camera moves more that this threshold, each OrvexRenderer compute sorting and cutouts
    // regardless of refresh rate
    float CameraTranslationRefreshTreshold = 0.2f; // 0.05..1
    // If a camera rotates more that this threshold, each OrvexRenderer compute sorting and cutouts
    // refresh regardless of refresh rate
    float CameraRotationRefreshTreshold = 10.0f; // 0.2..30
    bool ShowImportErrors = true;
    // One material set per compression mode, indexed by its value.
    std::vector<Engine::Ref<OrvexMaterial>> Materials;

    // The cached settings, loaded by resource name when none (or a destroyed one) is cached.
    // A failed load is not remembered.
    static Engine::Ref<OrvexSettings> Instance();

    bool Valid() const;
    Engine::Ref<Engine::Mesh> Mesh() const { return m_mesh; }

    OrvexUtils::Version Version() const;
    void SetVersion(OrvexUtils::Version version);

    // Hands the sort program to the sorter, then builds the mesh.
    void OnEnable() override;
    // Editor change hook: re-hands a changed program, rebuilds the mesh for a changed size.
    void OnValidate();

private:
    void CreateMeshInstance();

    Engine::Ref<Engine::Mesh> m_mesh;
    Engine::ComputeProgram m_prevComputeShader;
    uint32_t m_prevSplatInstanceSize = 0;
    std::string m_version = "1.0.0";

    static inline Engine::Ref<OrvexSettings> s_instance;
};

} // namespace Orvex
