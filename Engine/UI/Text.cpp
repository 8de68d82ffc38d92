/*
 * Shows and hides label objects, gathers the labels under an object and builds new label objects.
 */
#include "Engine/UI/Text.h"

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/RectTransform.h"

namespace Engine {

void Text::SetActive(bool active) { GetSceneObject().SetActive(active); }

namespace {
// Appends to one list shared by the whole recursion, which keeps traversal order. Only the
// object's active state is tested here, not whether each label is enabled.
void Collect(SceneObject& object, std::vector<Text*>& out) {
    if (!object.ActiveInHierarchy())
        return;
    for (Text* text : object.GetComponents<Text>())
        out.push_back(text);
    for (Transform* child : object.GetTransform().Children())
        Collect(child->GetSceneObject(), out);
}
} // namespace

std::vector<Text*> Text::FindInChildren(SceneObject& object) {
    std::vector<Text*> result;
    Collect(object, result);
    return result;
}

Text& Text::CreateLabelObject(std::string name, Transform& parent) {
    Ref<SceneObject> object = SceneObject::Create(std::move(name));
    RectTransform::Of(*object);
    Text& text = *object->AddComponent<Text>();
    object->GetTransform().SetParent(&parent, true);
    return text;
}

} // namespace Engine
