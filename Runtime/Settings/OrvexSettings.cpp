/*
 * Loads and caches the global settings, and keeps two things derived from them in step: the
 * sorter's program and the shared quad mesh. OnEnable sets up both and remembers the values used;
 * OnValidate compares against those and redoes only what changed. The version is kept as text and
 * parsed on each read.
 */
#include "Runtime/Settings/OrvexSettings.h"

#include <bit>
#include <charconv>

#include "Engine/Core/Errors.h"
#include "Engine/Core/Resources.h"
#include "Runtime/Sorting/OrvexSorter.h"

namespace Orvex {

Engine::Ref<OrvexSettings> OrvexSettings::Instance() {
    if (!s_instance)
        s_instance = Engine::Resources::Load<OrvexSettings>(k_orvexSettingsResourcesPath);
    return s_instance;
}

// The mesh exists only after CreateMeshInstance has run, so settings that were never enabled are
// not valid.
bool OrvexSettings::Valid() const { return !Materials.empty() && m_mesh && SplatInstanceSize != 0; }

void OrvexSettings::OnEnable() {
    OrvexSorter::Instance().InitSorter(ComputeShader);
    m_prevComputeShader = ComputeShader;
    CreateMeshInstance();
    m_prevSplatInstanceSize = SplatInstanceSize;
}

void OrvexSettings::OnValidate() {
    if (!(ComputeShader == m_prevComputeShader)) {
        OrvexSorter::Instance().InitSorter(ComputeShader);
        m_prevComputeShader = ComputeShader;
    }
    if (SplatInstanceSize != m_prevSplatInstanceSize) {
        // The old mesh is destroyed here because CreateMeshInstance only overwrites the reference
        // to it.
        Engine::Object::DestroyImmediate(m_mesh.Get());
        CreateMeshInstance();
        m_prevSplatInstanceSize = SplatInstanceSize;
    }
}

void OrvexSettings::CreateMeshInstance() {
    const uint32_t quads = SplatInstanceSize;
    // Four corners and two triangles per quad: 128 quads give 512 vertices and 768 indices.
    std::vector<Engine::Vector3> vertices(static_cast<size_t>(4u * quads));
    std::vector<uint32_t> indices(static_cast<size_t>(6u * quads));
    for (uint32_t j = 0; j < quads; ++j) {
        // z carries the quad index as raw bits, not as a float value.
        const float z = std::bit_cast<float>(j);
        vertices[4 * j + 0] = {-1, -1, z};
        vertices[4 * j + 1] = {1, -1, z};
        vertices[4 * j + 2] = {-1, 1, z};
        vertices[4 * j + 3] = {1, 1, z};
        const uint32_t v = 4 * j;
        // The triangles share the edge between corners 1 and 2 and wind the same way. Quad 1
        // starts at vertex 4 and gets 4, 5, 6, 5, 7, 6.
        const uint32_t quad[6] = {v, v + 1, v + 2, v + 1, v + 3, v + 2};
        std::copy(quad, quad + 6, indices.begin() + 6 * j);
    }
    Engine::Ref<Engine::Mesh> mesh = Engine::Object::Create<Engine::Mesh>();
    mesh->SetName(k_meshName);
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(indices));
    mesh->SetHideFlags(Engine::HideFlags::HideAndDontSave);
    m_mesh = mesh;
}

OrvexUtils::Version OrvexSettings::Version() const {
    OrvexUtils::Version v{};
    int32_t* parts[3] = {&v.Major, &v.Minor, &v.Build};
    const char* p = m_version.data();
    const char* end = p + m_version.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, *parts[i]);
        // The first two numbers must be followed by a dot and the third must end the text: "1.0.0"
        // passes, "1.0" fails at its second number and "1.0.0a" at its third. Negative and
        // overflowing numbers fail as well.
        if (ec != std::errc() || *parts[i] < 0 || (i < 2 && (next == end || *next != '.')) || (i == 2 && next != end))
            throw Engine::FormatError("OrvexSettings::Version(): \"" + m_version + "\" is not a version");
        p = next + 1;
    }
    return v;
}

void OrvexSettings::SetVersion(OrvexUtils::Version version) {
    // The parts must not be negative, or Version() will refuse the text written here.
    m_version = std::to_string(version.Major) + "." + std::to_string(version.Minor) + "." + std::to_string(version.Build);
}

} // namespace Orvex
