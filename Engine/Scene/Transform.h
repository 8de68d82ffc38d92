/*
 * Stores a local pose and the links of the transform tree; world-space values are derived from
 * these on each call. Parent and child links are raw pointers that own nothing, and both
 * directions must change together, which SetParent does. The owner is a fixed reference, through
 * which tree walks get from a transform to its scene object.
 */
#pragma once

#include <vector>

#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Quaternion.h"
#include "Engine/Math/Vector3.h"

namespace Engine {

// Declared only, because SceneObject.h includes this header to hold a Transform by value.
class SceneObject;

// Position, rotation and scale of a scene object relative to its parent.
class Transform {
public:
    // Runs while the owner is still being constructed, so it may only bind the reference.
    explicit Transform(SceneObject& owner) : m_owner(owner) {}
    // Parents and children refer to a transform by address; a copy would appear in no parent's
    // list.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetSceneObject() const { return m_owner; }

    Transform* Parent() const { return m_parent; }
    // Re-parents; with worldPositionStays the world pose is kept, else the local one.
    // A parent that is this transform or one of its descendants is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // This is the live list. Copy it before a loop that may re-parent or destroy children.
    const std::vector<Transform*>& Children() const { return m_children; }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    // An index out of range, negative ones included, throws std::out_of_range.
    Transform* GetChild(int index) const { return m_children.at(index); }
    bool IsChildOf(const Transform& ancestor) const;

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) { m_localPosition = p; }
    Quaternion LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) { m_localRotation = q.Normalized(); }
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) { m_localScale = s; }
    Vector3 LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The order is free: the position depends on the parent's matrix, not on this transform's own
    // rotation.
    void SetPositionAndRotation(Vector3 p, Quaternion q) { SetPosition(p); SetRotation(q); }
    // Product of the scales up the hierarchy (exact without rotated, non-uniform parents).
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Matrix4x4 LocalMatrix() const { return Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale); }
    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return LocalToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return WorldToLocalMatrix().MultiplyPoint3x4(p); }
    // Applies neither scale nor translation, so a direction keeps its length.
    Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }

private:
    friend class SceneObject;
    // Changes only this list. The caller must then reset the child's m_parent, as SetParent and
    // SceneObject::OnDestroyObject do.
    void DetachChild(Transform* child);

    SceneObject& m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::One();
};

} // namespace Engine
