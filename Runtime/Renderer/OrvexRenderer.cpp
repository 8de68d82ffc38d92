/*
 * Drives one splat asset from component state to a draw. Update notices a changed asset, rebinds
 * the GPU state, then decides what needs refreshing, applies the cutouts and issues the draw. The
 * sorter reaches the same GPU state through the registration made in OnEnable, and OnDisable ends
 * both.
 */
#include "Runtime/Renderer/OrvexRenderer.h"

#include "Engine/Scene/SceneObject.h"
#include "Runtime/Resources/OrvexResource.h"
#include "Runtime/Settings/OrvexSettings.h"
#include "Runtime/Sorting/OrvexSorter.h"

namespace Orvex {

bool OrvexRenderer::Valid() const {
    if (!OrvexAsset || !m_renderer || !m_renderer->OrvexResource)
        return false;
    const uint32_t uploaded = m_renderer->OrvexResource->UploadedCount;
    // With 250 of 1000 splats uploaded, this holds only if RenderBeforeUploadComplete is set.
    return RenderBeforeUploadComplete ? uploaded != 0 : uploaded == OrvexAsset->SplatCount;
}

uint32_t OrvexRenderer::SplatCount() const {
    return m_renderer && m_renderer->OrvexResource ? m_renderer->OrvexResource->UploadedCount : 0;
}

void OrvexRenderer::ForceRefresh() {
    if (m_renderer)
        m_renderer->ForceRefresh();
}

std::vector<OrvexCutout*> OrvexRenderer::Cutouts() const {
    std::vector<OrvexCutout*> result;
    for (OrvexCutout* cutout : OrvexCutout::RegisteredCutouts()) {
        if (!cutout->Enabled())
            continue;
        bool targets = false;
        switch (cutout->m_Target) {
        case OrvexCutout::Target::All: targets = true; break;
        // Only a direct child of this renderer's object matches; deeper descendants do not.
        case OrvexCutout::Target::Parent: targets = cutout->GetTransform().Parent() == &GetTransform(); break;
        case OrvexCutout::Target::Specific: targets = cutout->m_SpecifcRenderer.Get() == this; break;
        }
        if (targets)
            result.push_back(cutout);
    }
    return result;
}

void OrvexRenderer::ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv) {
    m_renderer->ComputeDepth(cmd, matrixMv);
}

void OrvexRenderer::OnEnable() {
    OrvexSorter::Instance().RegisterOrvex(this);
    // OnDisable destroyed the GPU state, so the next Update must bind again even if the asset is
    // the same.
    m_prevAsset = nullptr;
}

void OrvexRenderer::OnDisable() {
    OrvexSorter::Instance().UnregisterOrvex(this);
    if (m_renderer) {
        m_renderer->Dispose();
        m_renderer.reset();
    }
}

void OrvexRenderer::Update() {
    if (!OrvexAsset)
        m_prevAsset = nullptr;
    // None and a destroyed asset compare equal: both give a null pointer.
    if (m_prevAsset.Get() != OrvexAsset.Get()) {
        // The old asset is released first, because binding overwrites the ID that the release
        // needs.
        if (m_renderer)
            m_renderer->ReleaseOrvexAsset();
        m_prevAsset = OrvexAsset;
        if (OrvexAsset && OrvexAsset->SplatCount != 0) {
            if (m_renderer)
                m_renderer->RecreateResources(OrvexAsset->SplatCount);
            else
                m_renderer = std::make_unique<OrvexRendererImpl>(OrvexAsset->SplatCount);
            m_renderer->BindOrvexAsset(*OrvexAsset, AsyncUpload);
        }
    }

    // Also stops here for an asset without splats, since nothing was bound for it above.
    if (!Valid())
        return;
    Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
    if (!settings || !settings->Valid() || !OrvexSorter::Instance().Valid())
        return;

    // The rates become numbers of frames or sorts to skip: a rate of 3 passes 2. This call must
    // precede DispatchInitOrder, which reads the cutout flag it sets.
    m_renderer->EvaluateRefreshRequired(SortMode, SortRefreshRate - 1u, CutoutsRefreshRate - 1u);
    const std::vector<OrvexCutout*> cutouts = Cutouts();
    const Engine::Matrix4x4 localToWorld = GetTransform().LocalToWorldMatrix();
    m_renderer->DispatchInitOrder(cutouts, localToWorld, CutoutsUpdateBounds);
    // Comes last because it draws with the count and bounds that DispatchInitOrder has just
    // settled.
    m_renderer->Render(GetTransform(), GetSceneObject().Layer(), GammaToLinear, SHDegree, Brightness,
                       1.0f - SplatDownscaleFactor, RenderOrder);
}

} // namespace Orvex
