/*
 * Computes world poses on demand by walking the parent links, so moving a parent needs no update
 * of its children. World setters convert their input into the parent's space and store only local
 * values. Re-parenting updates both sides of the link, optionally restores the world pose, and
 * then lets the owning object recompute its active state.
 */
#include "Engine/Scene/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/Scene/SceneObject.h"

namespace Engine {

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor)
            return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent)
        return;
    // A cycle would make each walk up the parents endless.
    if (parent && parent->IsChildOf(*this))
        throw std::invalid_argument("Transform::SetParent(): a transform cannot be parented to itself or a descendant");
    // Read before the links change, since all three depend on the current parent.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();
    if (m_parent)
        m_parent->DetachChild(this);
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // Divides per axis: world scale 6 under parent scale 2 gives local 3. A parent axis of 0
        // gives 0 instead of dividing by zero.
        const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
        m_localScale = {parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                        parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                        parentScale.z != 0 ? worldScale.z / parentScale.z : 0};
    }
    m_owner.OnParentChanged();
}

void Transform::DetachChild(Transform* child) {
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    Matrix4x4 m = LocalMatrix();
    // Ancestors multiply from the left, giving root * middle * local for a depth of three.
    for (const Transform* t = m_parent; t; t = t->m_parent)
        m = t->LocalMatrix() * m;
    return m;
}

Vector3 Transform::Position() const {
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 p) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
}

Quaternion Transform::Rotation() const {
    Quaternion q = m_localRotation;
    for (const Transform* t = m_parent; t; t = t->m_parent)
        q = t->m_localRotation * q;
    return q;
}

void Transform::SetRotation(Quaternion q) {
    m_localRotation = (m_parent ? m_parent->Rotation().Inverse() * q : q).Normalized();
}

Vector3 Transform::LossyScale() const {
    Vector3 s = m_localScale;
    for (const Transform* t = m_parent; t; t = t->m_parent)
        s = Vector3::Scale(t->m_localScale, s);
    return s;
}

} // namespace Engine
