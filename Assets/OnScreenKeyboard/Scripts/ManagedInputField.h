#pragma once

#include <memory>

#include "Assets/OnScreenKeyboard/Scripts/InputActions.h"
#include "Engine/Core/Ref.h"
#include "Engine/Math/Color.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/PointerEvents.h"

namespace Kelvane::OnScreenKeyboard {

// Sits beside a text input field and decides when it is edited. Each frame the field is
// idle, highlighted (the current selection, not edited) or editing. A pointer click, or the
// gamepad's Select while highlighted, starts editing: the on-screen keyboard is shown and
// targets the field, which holds the text focus meanwhile. The field's end of editing (the
// keyboard's Enter key) or the gamepad's Deselect ends it. Outside
// editing the field is not interactable and shows its disabled colour, which carries the tint.
class ManagedInputField : public Engine::Component, public Engine::IPointerClickHandler {
public:
    // Tint while idle.
    Engine::Color normalColor{0, 0, 0, 0};
    // Tint while highlighted.
    Engine::Color selectedColor{0, 0, 0, 0};

    // Ends editing: hides the keyboard and makes the field the current selection again.
    void Deselected();

    bool IsEditing() const { return selected; }
    // None when the set could not be made.
    InputActions* Actions() const { return action.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerClick(const Engine::PointerEventData& eventData) override;

private:
    void Selected(bool fromMouse);
    void SetInputFieldColor(Engine::Color color);
    // The text input field on this object, found on first need. Raises when there is none.
    Engine::InputField& Field();

    Engine::Ref<Engine::InputField> inputField;
    std::unique_ptr<InputActions> action;
    bool selected = false;
    bool isMouseClick = false;
    bool m_reportedNoEventSystem = false;
};

} // namespace Kelvane::OnScreenKeyboard
