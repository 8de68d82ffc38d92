#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Assets/OnScreenKeyboard/Scripts/Key.h"
#include "Assets/OnScreenKeyboard/Scripts/ManagedInputField.h"
#include "Assets/OnScreenKeyboard/Scripts/OnScreenKeyboard.h"
#include "Engine/Log/Log.h"
#include "Engine/Scene/World.h"
#include "Engine/Text/Utf16.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RectTransform.h"

namespace KeyboardTest {

using namespace Engine;
using namespace Kelvane::OnScreenKeyboard;

// A scene as the app builds it: an event system, the keyboard panel with its keys and
// special buttons (all children of the panel), and managed input fields.
class KeyboardScene : public ::testing::Test {
protected:
    KeyboardScene() { Log::SetEchoToStderr(false); }
    ~KeyboardScene() override { Log::SetEchoToStderr(true); }

    World world;
    Ref<SceneObject> canvas = SceneObject::Create("Canvas");
    EventSystem& events = *canvas->AddComponent<EventSystem>();
    Ref<SceneObject> panel = SceneObject::Create("Keyboard", &canvas->GetTransform());
    OnScreenKeyboard& keyboard = *panel->AddComponent<OnScreenKeyboard>();

    Button& AddSpecial(Ref<Button> OnScreenKeyboard::*slot, const std::string& name) {
        Ref<SceneObject> object = SceneObject::Create(name, &panel->GetTransform());
        Button& button = *object->AddComponent<Button>();
        keyboard.*slot = Ref<Button>(&button);
        return button;
    }

    void AddAllSpecials() {
        AddSpecial(&OnScreenKeyboard::shiftButton, "Shift");
        AddSpecial(&OnScreenKeyboard::capsLockButton, "Caps");
        AddSpecial(&OnScreenKeyboard::enterButton, "Enter");
        AddSpecial(&OnScreenKeyboard::backspaceButton, "Back");
        AddSpecial(&OnScreenKeyboard::deleteButton, "Delete");
        AddSpecial(&OnScreenKeyboard::spaceButton, "Space");
        AddSpecial(&OnScreenKeyboard::leftArrowButton, "LeftArrow");
        AddSpecial(&OnScreenKeyboard::rightArrowButton, "RightArrow");
    }

    // A key whose button carries ownLabels labels of its own (0: Setup creates them).
    Key& AddKey(std::u16string primary, std::u16string secondary = {}, int ownLabels = 0) {
        Ref<SceneObject> object = SceneObject::Create("Key " + ToUtf8(primary), &panel->GetTransform());
        object->AddComponent<Button>();
        for (int i = 0; i < ownLabels; ++i)
            SceneObject::Create("Label" + std::to_string(i), &object->GetTransform())->AddComponent<Text>();
        Key& key = *object->AddComponent<Key>();
        key.primaryValue = std::move(primary);
        key.secondaryValue = std::move(secondary);
        keyboard.keys.emplace_back(&key);
        return key;
    }

    struct Field {
        InputField* input;
        ManagedInputField* managed;
        SceneObject* object;
    };
    Field AddField(const std::string& name, bool managed = true) {
        Ref<SceneObject> object = SceneObject::Create(name, &canvas->GetTransform());
        InputField& input = *object->AddComponent<InputField>();
        ManagedInputField* m = managed ? object->AddComponent<ManagedInputField>().Get() : nullptr;
        return {&input, m, object.Get()};
    }

    void Click(Component& control) { events.PointerClick(control.GetSceneObject()); }
    void Click(Key& key) { Click(*key.button); }
    void Click(Ref<Button> OnScreenKeyboard::*slot) { Click(*(keyboard.*slot)); }

    // Runs the first frame: keys are set up and the panel hides itself.
    void StartScene() { world.Step(0.016); }
    bool PanelShown() const { return panel->ActiveSelf(); }
};

} // namespace KeyboardTest
