#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Input/InputActionAsset.h"

namespace Kelvane::OnScreenKeyboard {

// The keyboard subsystem's input-action set: its own copy of the embedded "InputActions"
// asset (maps "Player" and "UI", five control schemes) with one field per map and action.
// Each set owns its action objects, so enabling an action of one set leaves every other set
// alone. Nothing is enabled at construction.
class InputActions {
public:
    using InputAction = Engine::InputAction;
    using InputActionMap = Engine::InputActionMap;
    using InputActionContext = Engine::InputActionContext;

    class IPlayerActions {
    public:
        virtual ~IPlayerActions() = default;
        virtual void OnMove(const InputActionContext& context) = 0;
        virtual void OnLook(const InputActionContext& context) = 0;
        virtual void OnFire(const InputActionContext& context) = 0;
    };

    class IUIActions {
    public:
        virtual ~IUIActions() = default;
        virtual void OnNavigate(const InputActionContext& context) = 0;
        virtual void OnSubmit(const InputActionContext& context) = 0;
        virtual void OnCancel(const InputActionContext& context) = 0;
        virtual void OnPoint(const InputActionContext& context) = 0;
        virtual void OnClick(const InputActionContext& context) = 0;
        virtual void OnScrollWheel(const InputActionContext& context) = 0;
        virtual void OnMiddleClick(const InputActionContext& context) = 0;
        virtual void OnRightClick(const InputActionContext& context) = 0;
        virtual void OnTrackedDevicePosition(const InputActionContext& context) = 0;
        virtual void OnTrackedDeviceOrientation(const InputActionContext& context) = 0;
        virtual void OnSelect(const InputActionContext& context) = 0;
        virtual void OnDeselect(const InputActionContext& context) = 0;
    };

    // The actions of the "Player" map.
    class PlayerActions {
    public:
        explicit PlayerActions(InputActions& wrapper) : m_Wrapper(&wrapper) {}
        InputAction& Move() const;
        InputAction& Look() const;
        InputAction& Fire() const;
        InputActionMap& Get() const;
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool Enabled() const { return Get().Enabled(); }
        // A receiver already added, or none, is not added again.
        void AddCallbacks(IPlayerActions* instance) const;
        void RemoveCallbacks(IPlayerActions* instance) const;
        // Replaces every receiver by instance (none: removes them all).
        void SetCallbacks(IPlayerActions* instance) const;

    private:
        void Unregister(IPlayerActions* instance) const;
        InputActions* m_Wrapper;
    };

    // The actions of the "UI" map.
    class UIActions {
    public:
        explicit UIActions(InputActions& wrapper) : m_Wrapper(&wrapper) {}
        InputAction& Navigate() const;
        InputAction& Submit() const;
        InputAction& Cancel() const;
        InputAction& Point() const;
        InputAction& Click() const;
        InputAction& ScrollWheel() const;
        InputAction& MiddleClick() const;
        InputAction& RightClick() const;
        InputAction& TrackedDevicePosition() const;
        InputAction& TrackedDeviceOrientation() const;
        InputAction& Select() const;
        InputAction& Deselect() const;
        InputActionMap& Get() const;
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool Enabled() const { return Get().Enabled(); }
        void AddCallbacks(IUIActions* instance) const;
        void RemoveCallbacks(IUIActions* instance) const;
        void SetCallbacks(IUIActions* instance) const;

    private:
        void Unregister(IUIActions* instance) const;
        InputActions* m_Wrapper;
    };

    // Raises Engine::InputNotFoundError when the asset lacks a map or action looked up.
    InputActions();
    InputActions(const InputActions&) = delete;
    InputActions& operator=(const InputActions&) = delete;

    // The JSON text of the embedded action asset.
    static std::string_view AssetJson();

    const Engine::InputActionAsset& Asset() const;
    PlayerActions Player() { return PlayerActions(*this); }
    UIActions UI() { return UIActions(*this); }

    void Enable();
    void Disable();

    std::optional<Engine::InputBinding> BindingMask() const;
    void SetBindingMask(std::optional<Engine::InputBinding> mask);
    std::optional<std::vector<std::string>> Devices() const;
    void SetDevices(std::optional<std::vector<std::string>> devices);
    const std::vector<Engine::InputControlScheme>& ControlSchemes() const;

    // Looked up on first use, then by the kept index. Raise Engine::InputNotFoundError when
    // the asset has no such scheme.
    const Engine::InputControlScheme& KeyboardMouseScheme();
    const Engine::InputControlScheme& GamepadScheme();
    const Engine::InputControlScheme& TouchScheme();
    const Engine::InputControlScheme& JoystickScheme();
    const Engine::InputControlScheme& XRScheme();
    // Keyboard&Mouse, Gamepad, Touch, Joystick, XR; -1 until first looked up.
    std::array<int, 5> SchemeIndices() const;

    bool Contains(const InputAction* action) const;
    // Every action, map by map.
    std::vector<InputAction*> Actions() const;
    // "Map/Action" or a bare action name; none when missing unless asked to raise.
    InputAction* FindAction(std::string_view name, bool throwIfNotFound = false) const;
    // The first binding that the mask's non-empty members (name, id, path, action, and one
    // group of groups) all match: its index among its action's bindings, with that action;
    // -1 and none when no binding matches.
    int FindBinding(const Engine::InputBinding& mask, InputAction*& action) const;

    // Releases the asset: its actions are disabled and gone, and every accessor raises.
    void Dispose();
    bool Disposed() const { return !m_asset; }

private:
    Engine::InputActionAsset& CheckedAsset() const;
    static InputAction& Checked(InputAction* action);
    const Engine::InputControlScheme& Scheme(int& index, const char* name);

    std::unique_ptr<Engine::InputActionAsset> m_asset;
    // Player
    InputActionMap* m_Player = nullptr;
    std::vector<IPlayerActions*> m_PlayerActionsCallbackInterfaces;
    InputAction* m_Player_Move = nullptr;
    InputAction* m_Player_Look = nullptr;
    InputAction* m_Player_Fire = nullptr;
    // UI
    InputActionMap* m_UI = nullptr;
    std::vector<IUIActions*> m_UIActionsCallbackInterfaces;
    InputAction* m_UI_Navigate = nullptr;
    InputAction* m_UI_Submit = nullptr;
    InputAction* m_UI_Cancel = nullptr;
    InputAction* m_UI_Point = nullptr;
    InputAction* m_UI_Click = nullptr;
    InputAction* m_UI_ScrollWheel = nullptr;
    InputAction* m_UI_MiddleClick = nullptr;
    InputAction* m_UI_RightClick = nullptr;
    InputAction* m_UI_TrackedDevicePosition = nullptr;
    InputAction* m_UI_TrackedDeviceOrientation = nullptr;
    InputAction* m_UI_Select = nullptr;
    InputAction* m_UI_Deselect = nullptr;

    int m_KeyboardMouseSchemeIndex = -1;
    int m_GamepadSchemeIndex = -1;
    int m_TouchSchemeIndex = -1;
    int m_JoystickSchemeIndex = -1;
    int m_XRSchemeIndex = -1;
};

} // namespace Kelvane::OnScreenKeyboard
