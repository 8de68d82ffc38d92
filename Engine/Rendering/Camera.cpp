/*
 * Derives a camera's view, projection and eye position from its object's pose and lens fields
 * unless an override matrix is set, and keeps the static list of enabled cameras that the render
 * loop walks.
 */
#include "Engine/Rendering/Camera.h"

#include <algorithm>

#include "Engine/Scene/SceneObject.h"

namespace Engine {

Matrix4x4 Camera::WorldToCameraMatrix() const {
    if (m_worldToCamera)
        return *m_worldToCamera;
    const Transform& t = GetTransform();
    const Matrix4x4 pose = Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One());
    // The pose is built with scale one, so the object's own scale never stretches the view. For an
    // unrotated camera at the origin, a point at z = 5 lands at view z = -5.
    return Matrix4x4::Scale({1, 1, -1}) * pose.Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
    if (m_projection)
        return *m_projection;
    return Matrix4x4::Perspective(FieldOfView, Aspect, NearClipPlane, FarClipPlane);
}

Vector3 Camera::ViewPosition() const {
    if (m_worldToCamera)
        return m_worldToCamera->Inverse().MultiplyPoint3x4(Vector3::Zero());
    return GetTransform().Position();
}

void Camera::AddCommandBuffer(CameraEvent, CommandBuffer* buffer) {
    if (buffer)
        m_beforeTransparent.push_back(buffer);
}

void Camera::RemoveCommandBuffer(CameraEvent, CommandBuffer* buffer) {
    std::erase(m_beforeTransparent, buffer);
}

Camera* Camera::Main() {
    for (Camera* camera : s_cameras)
        if (camera->GetSceneObject().Tag() == "MainCamera")
            return camera;
    return nullptr;
}

void Camera::OnEnable() {
    // A repeated enable must not list the camera twice, or RenderAll would render it twice.
    if (std::find(s_cameras.begin(), s_cameras.end(), this) == s_cameras.end())
        s_cameras.push_back(this);
}

void Camera::OnDisable() { std::erase(s_cameras, this); }

} // namespace Engine
