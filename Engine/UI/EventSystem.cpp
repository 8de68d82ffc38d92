/*
 * Keeps a process-wide list of enabled event systems, the last of which is current, while each
 * system holds its own selected object. A click first moves the selection, notifying selectables
 * on the old and new objects, and then reaches the click handlers. Systems and objects are held
 * through Ref and looked up again when needed.
 */
#include "Engine/UI/EventSystem.h"

#include <stdexcept>
#include <vector>

#include "Engine/Core/ErrorBoundary.h"
#include "Engine/UI/PointerEvents.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

namespace {
Ref<EventSystem> s_current;
// Earlier enabled ones, so disabling the current one falls back to the one before it.
std::vector<Ref<EventSystem>> s_enabled;

// The dynamic_cast lets T be an interface such as IPointerClickHandler, which is not itself a
// Component.
template <typename T>
std::vector<T*> EnabledOn(SceneObject& object) {
    std::vector<T*> result;
    for (Component* c : object.Components())
        if (auto* t = dynamic_cast<T*>(c); t && c->IsActiveAndEnabled())
            result.push_back(t);
    return result;
}

// Walks from the object up through its parents. A non-interactable selectable is passed over, so
// clicking a disabled button inside an interactable control selects the outer control.
SceneObject* NearestSelectable(SceneObject& object) {
    for (Transform* t = &object.GetTransform(); t; t = t->Parent())
        for (Selectable* s : EnabledOn<Selectable>(t->GetSceneObject()))
            if (s->IsInteractable())
                return &t->GetSceneObject();
    return nullptr;
}

// Unlike the search above, this asks only for an enabled handler. A Button that is enabled but not
// interactable therefore still ends the walk, and the click goes no higher.
SceneObject* NearestClickHandler(SceneObject& object) {
    for (Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (!EnabledOn<IPointerClickHandler>(t->GetSceneObject()).empty())
            return &t->GetSceneObject();
    return nullptr;
}
} // namespace

EventSystem* EventSystem::Current() {
    // An empty current reference may have empty entries beside it in the list; they are pruned
    // first so that back() is a live system.
    if (!s_current)
        std::erase_if(s_enabled, [](const Ref<EventSystem>& e) { return !e; });
    if (!s_current && !s_enabled.empty())
        s_current = s_enabled.back();
    return s_current.Get();
}

void EventSystem::OnEnable() {
    s_enabled.emplace_back(this);
    s_current = Ref<EventSystem>(this);
}

void EventSystem::OnDisable() {
    // With A and then B enabled, disabling B makes A current, while disabling A leaves B current.
    std::erase_if(s_enabled, [this](const Ref<EventSystem>& e) { return !e || e.Get() == this; });
    s_current = s_enabled.empty() ? Ref<EventSystem>() : s_enabled.back();
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
    if (m_selecting)
        throw std::logic_error("EventSystem::SetSelectedGameObject(): the selection is already changing");
    SceneObject* previous = m_selected.Get();
    if (previous == object)
        return;
    m_selecting = true;
    // Clears the flag on every way out, exceptions included; a flag left set would refuse all
    // later selection changes.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_selecting};
    if (previous)
        for (Selectable* s : previous->GetComponents<Selectable>())
            RunGuarded([s] { s->OnDeselect(); });
    // Stored between the two rounds, so OnDeselect still sees the old object as selected and
    // OnSelect sees the new one.
    m_selected = Ref<SceneObject>(object);
    if (object)
        for (Selectable* s : object->GetComponents<Selectable>())
            RunGuarded([s] { s->OnSelect(); });
}

void EventSystem::PointerClick(SceneObject& object) {
    if (!object.ActiveInHierarchy())
        throw std::invalid_argument("EventSystem::PointerClick(): the object is not active");
    SetSelectedGameObject(NearestSelectable(object));
    // Looked up after the selection has moved, since the selection callbacks may have enabled or
    // disabled handlers.
    SceneObject* handlerObject = NearestClickHandler(object);
    if (!handlerObject)
        return;
    PointerEventData data;
    data.pointerPress = handlerObject;
    // Handlers may destroy components or the object; each is looked at afresh.
    std::vector<Ref<Component>> handlers;
    for (Component* c : handlerObject->Components())
        handlers.emplace_back(c);
    for (const Ref<Component>& c : handlers)
        if (auto* handler = dynamic_cast<IPointerClickHandler*>(c.Get()); handler && c->IsActiveAndEnabled())
            RunGuarded([&] { handler->OnPointerClick(data); });
}

} // namespace Engine
