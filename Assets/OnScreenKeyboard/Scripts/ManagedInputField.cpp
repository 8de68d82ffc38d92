#include "Assets/OnScreenKeyboard/Scripts/ManagedInputField.h"

#include <stdexcept>

#include "Assets/OnScreenKeyboard/Scripts/OnScreenKeyboard.h"
#include "Engine/Core/ErrorBoundary.h"
#include "Engine/Log/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/EventSystem.h"

namespace Kelvane::OnScreenKeyboard {

void ManagedInputField::Awake() {
    // A set that cannot be made leaves the field without one; the error is logged here.
    action = std::make_unique<InputActions>();
}

Engine::InputField& ManagedInputField::Field() {
    if (!inputField)
        inputField = Engine::Ref<Engine::InputField>(GetSceneObject().GetComponent<Engine::InputField>());
    if (!inputField)
        throw std::runtime_error("ManagedInputField: no text input field beside the component");
    return *inputField;
}

void ManagedInputField::Start() {
    Engine::InputField& field = Field();
    field.SetInteractable(false);
    // Caret and selection must survive while the keyboard's buttons take the selection.
    field.SetResetOnDeactivation(false);
    field.SetCaretBlinkRate(2.0f);
    // Enter, on the on-screen keyboard or a physical one, ends editing.
    const Engine::Ref<ManagedInputField> self(this);
    field.OnEndEdit().AddListener([self] {
        if (self)
            self->Deselected();
    });
}

void ManagedInputField::Update() {
    if (!inputField)
        return; // Start reported it
    Engine::EventSystem* events = Engine::EventSystem::Current();
    if (!events) {
        if (!m_reportedNoEventSystem)
            Engine::Log::Error("ManagedInputField: the scene has no event system");
        m_reportedNoEventSystem = true;
        return;
    }
    const bool isCurrent = events->CurrentSelectedGameObject() == &GetSceneObject();

    Engine::Color tint = normalColor;
    if (isCurrent && !selected) {
        if (action) {
            action->UI().Deselect().Disable();
            action->UI().Select().Enable();
            action->UI().Select().AddPerformed(this, [this](const Engine::InputActionContext&) { Selected(false); });
        }
        tint = selectedColor;
    } else if (action) {
        action->UI().Select().Disable();
    }
    SetInputFieldColor(tint);

    if (isCurrent && selected && action) {
        action->UI().Deselect().Enable();
        action->UI().Deselect().AddPerformed(this, [this](const Engine::InputActionContext&) { Deselected(); });
    }
}

void ManagedInputField::Selected(bool fromMouse) {
    Engine::InputField& field = Field();
    selected = true;
    isMouseClick = fromMouse;
    field.SetInteractable(true);
    if (action)
        action->UI().Select().RemovePerformed(this);
    field.TakeTextFocus();
    if (!fromMouse)
        if (OnScreenKeyboard* keyboard = OnScreenKeyboard::Instance.Get()) {
            keyboard->GetSceneObject().SetActive(true);
            keyboard->Setup(&field);
        }
}

void ManagedInputField::Deselected() {
    Engine::InputField& field = Field();
    if (OnScreenKeyboard* keyboard = OnScreenKeyboard::Instance.Get())
        keyboard->GetSceneObject().SetActive(false);
    selected = false;
    field.ReleaseTextFocus();
    field.SetInteractable(false);
    // Without an event system this is logged, and the rest of the step still runs.
    Engine::RunGuarded([&field] { field.Select(); });
    if (action)
        action->UI().Deselect().RemovePerformed(this);
}

void ManagedInputField::OnPointerClick(const Engine::PointerEventData&) {
    if (!selected) {
        Selected(false);
        Field().Select();
        return;
    }
    // Still editing, but the keyboard was hidden when this field (or another) was disabled:
    // without it a pointer user could never leave editing, so bring it back on this field.
    OnScreenKeyboard* keyboard = OnScreenKeyboard::Instance.Get();
    if (keyboard && !keyboard->GetSceneObject().ActiveSelf()) {
        keyboard->GetSceneObject().SetActive(true);
        keyboard->Setup(&Field());
        Field().TakeTextFocus();
    }
}

void ManagedInputField::SetInputFieldColor(Engine::Color color) {
    Engine::ColorBlock colors = Field().Colors();
    colors.disabledColor = color;
    Field().SetColors(colors);
}

void ManagedInputField::OnDisable() {
    if (inputField)
        inputField->ReleaseTextFocus();
    if (OnScreenKeyboard* keyboard = OnScreenKeyboard::Instance.Get())
        keyboard->GetSceneObject().SetActive(false);
    if (action) {
        action->UI().Select().RemovePerformed(this);
        action->UI().Deselect().RemovePerformed(this);
        action->UI().Select().Disable();
        action->UI().Deselect().Disable();
    }
}

} // namespace Kelvane::OnScreenKeyboard
