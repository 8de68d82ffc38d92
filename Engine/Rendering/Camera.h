#pragma once

#include <optional>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Gpu/RenderTarget.h"
#include "Engine/Math/Color.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class CommandBuffer;

// Points in a camera's render at which command buffers run.
enum class CameraEvent { BeforeForwardAlpha };

// A camera renders the scene from its object's pose. View space looks down -Z.
class Camera : public Component {
public:
    enum class Kind { Game, Preview };

    Kind CameraKind = Kind::Game;
    float FieldOfView = 60.0f; // vertical, degrees
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000.0f;
    float Aspect = 16.0f / 9.0f; // set from the render target
    int CullingMask = ~0;        // layers drawn

    enum class ClearMode { SolidColor, Nothing };
    // Where the camera draws; none: the frame's default target (CameraRenderLoop), if any.
    RenderTarget TargetTexture;
    ClearMode ClearFlags = ClearMode::SolidColor;
    Color BackgroundColor = Color(0, 0, 0, 1);

    // World to view: the inverse pose with z flipped, so the camera looks down -Z.
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    // A view of its own (a headset's eye): while set, these take the place of the pose and of
    // the field of view in all the camera renders, culls and sorts.
    void SetWorldToCameraMatrix(const Matrix4x4& worldToCamera) { m_worldToCamera = worldToCamera; }
    void ResetWorldToCameraMatrix() { m_worldToCamera.reset(); }
    void SetProjectionMatrix(const Matrix4x4& projection) { m_projection = projection; }
    void ResetProjectionMatrix() { m_projection.reset(); }
    // Where the camera sees from: its position, or that of the view set.
    Vector3 ViewPosition() const;

    // Attached command buffers run in attachment order at that point of each render.
    void AddCommandBuffer(CameraEvent event, CommandBuffer* buffer);
    // Detaching one that is not attached does nothing.
    void RemoveCommandBuffer(CameraEvent event, CommandBuffer* buffer);
    const std::vector<CommandBuffer*>& CommandBuffers(CameraEvent) const { return m_beforeTransparent; }

    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& AllCameras() { return s_cameras; }
    // The first enabled camera tagged "MainCamera".
    static Camera* Main();
    // Raised for each camera before it culls.
    static Event<Camera&>& OnPreCull() { return s_onPreCull; }

    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<Matrix4x4> m_worldToCamera;
    std::optional<Matrix4x4> m_projection;
    std::vector<CommandBuffer*> m_beforeTransparent;
    static inline std::vector<Camera*> s_cameras;
    static inline Event<Camera&> s_onPreCull;
};

} // namespace Engine
