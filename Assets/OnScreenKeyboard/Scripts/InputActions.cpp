/*
 * Wraps an action asset parsed from embedded JSON, so that callers reach its maps and actions
 * through typed accessors instead of names. The constructor resolves each map and action once into
 * raw pointers that point into the asset; the PlayerActions and UIActions views read those
 * pointers through the wrapper and hold no state of their own. Receivers are recorded in one list
 * per map and registered on the actions themselves. Dispose drops the asset and nulls the
 * pointers, after which the accessors for the asset, its maps and its actions throw
 * std::logic_error.
 */
#include "Assets/OnScreenKeyboard/Scripts/InputActions.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/Input/InputErrors.h"

namespace Kelvane::OnScreenKeyboard {

using Engine::InputActionAsset;
using Engine::InputBinding;
using Engine::InputControlScheme;

// The asset is parsed before the body runs, and each lookup asks to raise when the name is
// missing. A set that finishes construction therefore has no null map or action pointer, and a
// null one later can only mean that Dispose ran.
InputActions::InputActions() : m_asset(InputActionAsset::FromJson(AssetJson())) {
    m_Player = m_asset->FindActionMap("Player", true);
    m_Player_Move = m_Player->FindAction("Move", true);
    m_Player_Look = m_Player->FindAction("Look", true);
    m_Player_Fire = m_Player->FindAction("Fire", true);
    // Actions are looked up in their own map rather than in the whole asset, so an equal name in
    // the other map could not be picked up by mistake.
    m_UI = m_asset->FindActionMap("UI", true);
    m_UI_Navigate = m_UI->FindAction("Navigate", true);
    m_UI_Submit = m_UI->FindAction("Submit", true);
    m_UI_Cancel = m_UI->FindAction("Cancel", true);
    m_UI_Point = m_UI->FindAction("Point", true);
    m_UI_Click = m_UI->FindAction("Click", true);
    m_UI_ScrollWheel = m_UI->FindAction("ScrollWheel", true);
    m_UI_MiddleClick = m_UI->FindAction("MiddleClick", true);
    m_UI_RightClick = m_UI->FindAction("RightClick", true);
    m_UI_TrackedDevicePosition = m_UI->FindAction("TrackedDevicePosition", true);
    m_UI_TrackedDeviceOrientation = m_UI->FindAction("TrackedDeviceOrientation", true);
    m_UI_Select = m_UI->FindAction("Select", true);
    m_UI_Deselect = m_UI->FindAction("Deselect", true);
}

// The gate for everything that touches the asset. It can return a mutable reference from a const
// method because constness of the unique_ptr does not extend to what it points to.
InputActionAsset& InputActions::CheckedAsset() const {
    if (!m_asset)
        throw std::logic_error("InputActions: the set was disposed");
    return *m_asset;
}

// Tests the action pointer instead of the asset, which works because Dispose nulls every action
// field along with the asset.
InputActions::InputAction& InputActions::Checked(InputAction* action) {
    if (!action)
        throw std::logic_error("InputActions: the set was disposed");
    return *action;
}

const InputActionAsset& InputActions::Asset() const { return CheckedAsset(); }

// Acts on the whole asset, both maps at once; the Enable and Disable of the two views act on a
// single map.
void InputActions::Enable() { CheckedAsset().Enable(); }
void InputActions::Disable() { CheckedAsset().Disable(); }

std::optional<InputBinding> InputActions::BindingMask() const { return CheckedAsset().BindingMask(); }
void InputActions::SetBindingMask(std::optional<InputBinding> mask) { CheckedAsset().SetBindingMask(std::move(mask)); }
std::optional<std::vector<std::string>> InputActions::Devices() const { return CheckedAsset().Devices(); }
void InputActions::SetDevices(std::optional<std::vector<std::string>> devices) {
    CheckedAsset().SetDevices(std::move(devices));
}
const std::vector<InputControlScheme>& InputActions::ControlSchemes() const { return CheckedAsset().ControlSchemes(); }

// index refers to the member that caches this scheme's position, so a successful search is done
// once per scheme. A failed search leaves -1 there, which also means "not looked up yet", so the
// next call searches again and throws again.
const InputControlScheme& InputActions::Scheme(int& index, const char* name) {
    if (index == -1)
        index = CheckedAsset().FindControlSchemeIndex(name);
    if (index == -1)
        throw Engine::InputNotFoundError(std::string("InputActions: no control scheme '") + name + "'");
    // Goes through CheckedAsset even when the index is cached, so a disposed set still throws
    // here. The at() call turns an index past the end into an exception.
    return CheckedAsset().ControlSchemes().at(static_cast<size_t>(index));
}

const InputControlScheme& InputActions::KeyboardMouseScheme() { return Scheme(m_KeyboardMouseSchemeIndex, "Keyboard&Mouse"); }
const InputControlScheme& InputActions::GamepadScheme() { return Scheme(m_GamepadSchemeIndex, "Gamepad"); }
const InputControlScheme& InputActions::TouchScheme() { return Scheme(m_TouchSchemeIndex, "Touch"); }
const InputControlScheme& InputActions::JoystickScheme() { return Scheme(m_JoystickSchemeIndex, "Joystick"); }
const InputControlScheme& InputActions::XRScheme() { return Scheme(m_XRSchemeIndex, "XR"); }

// Reports the cached positions without starting a search. It does not need the asset, and Dispose
// leaves the indices as they were, so it also works on a disposed set.
std::array<int, 5> InputActions::SchemeIndices() const {
    return {m_KeyboardMouseSchemeIndex, m_GamepadSchemeIndex, m_TouchSchemeIndex, m_JoystickSchemeIndex, m_XRSchemeIndex};
}

// Builds a new vector on each call, but the pointers in it are borrowed from the asset and dangle
// after Dispose. FindBinding relies on the order, map by map, to decide which match comes first.
std::vector<InputActions::InputAction*> InputActions::Actions() const {
    std::vector<InputAction*> result;
    for (const auto& map : CheckedAsset().ActionMaps())
        for (const auto& action : map->Actions())
            result.push_back(action.get());
    return result;
}

// Compares addresses, not names, so the action of the same name from another InputActions set is
// not contained.
bool InputActions::Contains(const InputAction* action) const {
    const std::vector<InputAction*> actions = Actions();
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

InputActions::InputAction* InputActions::FindAction(std::string_view name, bool throwIfNotFound) const {
    return CheckedAsset().FindAction(name, throwIfNotFound);
}

// An empty member of the mask places no condition, so a mask with all of them empty matches the
// first binding there is. The index counts within the action found, not across the asset: if the
// first match is the first binding of Look, the result is 0 with action set to Look, however many
// bindings Move has.
int InputActions::FindBinding(const InputBinding& mask, InputAction*& action) const {
    auto matches = [&](const InputBinding& b) {
        return (mask.name.empty() || b.name == mask.name) && (mask.id.empty() || b.id == mask.id) &&
               (mask.path.empty() || b.path == mask.path) && (mask.action.empty() || b.action == mask.action) &&
               (mask.groups.empty() || b.InGroup(mask.groups));
    };
    for (InputAction* candidate : Actions()) {
        const auto bindings = candidate->Bindings();
        for (size_t i = 0; i < bindings.size(); ++i)
            if (matches(*bindings[i])) {
                action = candidate;
                return static_cast<int>(i);
            }
    }
    // The output is written on both ways out, so a caller never sees the value it passed in.
    action = nullptr;
    return -1;
}

// Can be called repeatedly, since resetting, nulling and clearing do nothing the second time.
// Receivers are not unregistered one by one, because the actions that held their callbacks go with
// the asset.
void InputActions::Dispose() {
    m_asset.reset();
    m_Player = m_UI = nullptr;
    // Once the asset is gone these pointers dangle, and Checked can only detect null. An action
    // field added to the class has to be added here too, or its accessor would hand out a dead
    // object.
    for (InputAction** field :
         {&m_Player_Move, &m_Player_Look, &m_Player_Fire, &m_UI_Navigate, &m_UI_Submit, &m_UI_Cancel, &m_UI_Point,
          &m_UI_Click, &m_UI_ScrollWheel, &m_UI_MiddleClick, &m_UI_RightClick, &m_UI_TrackedDevicePosition,
          &m_UI_TrackedDeviceOrientation, &m_UI_Select, &m_UI_Deselect})
        *field = nullptr;
    // The lists hold borrowed pointers, so clearing them destroys no receiver.
    m_PlayerActionsCallbackInterfaces.clear();
    m_UIActionsCallbackInterfaces.clear();
}

// Player

InputActions::InputAction& InputActions::PlayerActions::Move() const { return Checked(m_Wrapper->m_Player_Move); }
InputActions::InputAction& InputActions::PlayerActions::Look() const { return Checked(m_Wrapper->m_Player_Look); }
InputActions::InputAction& InputActions::PlayerActions::Fire() const { return Checked(m_Wrapper->m_Player_Fire); }

InputActions::InputActionMap& InputActions::PlayerActions::Get() const {
    // Called only for its exception: after Dispose the map pointer below is null and must not be
    // dereferenced.
    m_Wrapper->CheckedAsset();
    return *m_Wrapper->m_Player;
}

namespace {
// Registers one receiver method on all three phases of an action, keyed by the receiver.
template <typename Receiver>
void RegisterOn(Engine::InputAction& action, Receiver* instance,
                void (Receiver::*method)(const Engine::InputActionContext&)) {
    // The callback keeps the raw receiver pointer, so a receiver has to be removed before it is
    // destroyed. All three phases reach the same method, which must tell them apart by the context
    // it gets.
    auto call = [instance, method](const Engine::InputActionContext& c) { (instance->*method)(c); };
    action.AddStarted(instance, call);
    action.AddPerformed(instance, call);
    action.AddCanceled(instance, call);
}

// The key must be the same address as at registration. Converting to void pointer keeps the
// address of the interface part of the object, so callers pass the interface pointer that
// AddCallbacks used, not one to the derived class.
void UnregisterOn(Engine::InputAction& action, const void* instance) {
    action.RemoveStarted(instance);
    action.RemovePerformed(instance);
    action.RemoveCanceled(instance);
}
} // namespace

void InputActions::PlayerActions::AddCallbacks(IPlayerActions* instance) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    // A second registration of the same receiver would deliver each event to it twice, so the list
    // is searched first. A null receiver is dropped here, which is what lets SetCallbacks take
    // null to mean "none".
    if (!instance || std::find(list.begin(), list.end(), instance) != list.end())
        return;
    list.push_back(instance);
    RegisterOn(Move(), instance, &IPlayerActions::OnMove);
    RegisterOn(Look(), instance, &IPlayerActions::OnLook);
    RegisterOn(Fire(), instance, &IPlayerActions::OnFire);
}

// Detaches the receiver from the actions but leaves the list alone; the callers update it
// themselves. The actions named here must be the ones AddCallbacks registers.
void InputActions::PlayerActions::Unregister(IPlayerActions* instance) const {
    for (InputAction* action : {&Move(), &Look(), &Fire()})
        UnregisterOn(*action, instance);
}

void InputActions::PlayerActions::RemoveCallbacks(IPlayerActions* instance) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    // std::erase returns how many entries it removed, 0 or 1 since duplicates are refused. With 0,
    // for a null or unknown receiver or after Dispose has emptied the list, no action is touched
    // and nothing throws.
    if (std::erase(list, instance) > 0)
        Unregister(instance);
}

void InputActions::PlayerActions::SetCallbacks(IPlayerActions* instance) const {
    // Uses Unregister rather than RemoveCallbacks, which would erase from the list while this loop
    // walks it.
    for (IPlayerActions* item : m_Wrapper->m_PlayerActionsCallbackInterfaces)
        Unregister(item);
    // Must come before AddCallbacks: if instance was already in the list, it would be taken for a
    // duplicate and stay unregistered.
    m_Wrapper->m_PlayerActionsCallbackInterfaces.clear();
    AddCallbacks(instance);
}

// UI

InputActions::InputAction& InputActions::UIActions::Navigate() const { return Checked(m_Wrapper->m_UI_Navigate); }
InputActions::InputAction& InputActions::UIActions::Submit() const { return Checked(m_Wrapper->m_UI_Submit); }
InputActions::InputAction& InputActions::UIActions::Cancel() const { return Checked(m_Wrapper->m_UI_Cancel); }
InputActions::InputAction& InputActions::UIActions::Point() const { return Checked(m_Wrapper->m_UI_Point); }
InputActions::InputAction& InputActions::UIActions::Click() const { return Checked(m_Wrapper->m_UI_Click); }
InputActions::InputAction& InputActions::UIActions::ScrollWheel() const { return Checked(m_Wrapper->m_UI_ScrollWheel); }
InputActions::InputAction& InputActions::UIActions::MiddleClick() const { return Checked(m_Wrapper->m_UI_MiddleClick); }
InputActions::InputAction& InputActions::UIActions::RightClick() const { return Checked(m_Wrapper->m_UI_RightClick); }
InputActions::InputAction& InputActions::UIActions::TrackedDevicePosition() const {
    return Checked(m_Wrapper->m_UI_TrackedDevicePosition);
}
InputActions::InputAction& InputActions::UIActions::TrackedDeviceOrientation() const {
    return Checked(m_Wrapper->m_UI_TrackedDeviceOrientation);
}
InputActions::InputAction& InputActions::UIActions::Select() const { return Checked(m_Wrapper->m_UI_Select); }
InputActions::InputAction& InputActions::UIActions::Deselect() const { return Checked(m_Wrapper->m_UI_Deselect); }

InputActions::InputActionMap& InputActions::UIActions::Get() const {
    // As in the Player view, the call is there to throw on a disposed set before the null map
    // pointer is used.
    m_Wrapper->CheckedAsset();
    return *m_Wrapper->m_UI;
}

// Works like its Player counterpart, with twelve actions on three phases each, so one receiver
// adds 36 registrations.
void InputActions::UIActions::AddCallbacks(IUIActions* instance) const {
    auto& list = m_Wrapper->m_UIActionsCallbackInterfaces;
    if (!instance || std::find(list.begin(), list.end(), instance) != list.end())
        return;
    list.push_back(instance);
    RegisterOn(Navigate(), instance, &IUIActions::OnNavigate);
    RegisterOn(Submit(), instance, &IUIActions::OnSubmit);
    RegisterOn(Cancel(), instance, &IUIActions::OnCancel);
    RegisterOn(Point(), instance, &IUIActions::OnPoint);
    RegisterOn(Click(), instance, &IUIActions::OnClick);
    RegisterOn(ScrollWheel(), instance, &IUIActions::OnScrollWheel);
    RegisterOn(MiddleClick(), instance, &IUIActions::OnMiddleClick);
    RegisterOn(RightClick(), instance, &IUIActions::OnRightClick);
    RegisterOn(TrackedDevicePosition(), instance, &IUIActions::OnTrackedDevicePosition);
    RegisterOn(TrackedDeviceOrientation(), instance, &IUIActions::OnTrackedDeviceOrientation);
    RegisterOn(Select(), instance, &IUIActions::OnSelect);
    RegisterOn(Deselect(), instance, &IUIActions::OnDeselect);
}

void InputActions::UIActions::Unregister(IUIActions* instance) const {
    // Has to name every action that AddCallbacks registers. One left out would go on calling a
    // receiver after its removal, through a pointer that may no longer be valid.
    for (InputAction* action : {&Navigate(), &Submit(), &Cancel(), &Point(), &Click(), &ScrollWheel(), &MiddleClick(),
                                &RightClick(), &TrackedDevicePosition(), &TrackedDeviceOrientation(), &Select(),
                                &Deselect()})
        UnregisterOn(*action, instance);
}

void InputActions::UIActions::RemoveCallbacks(IUIActions* instance) const {
    auto& list = m_Wrapper->m_UIActionsCallbackInterfaces;
    // Only a receiver that was in the list is detached, so removing one twice has no effect.
    if (std::erase(list, instance) > 0)
        Unregister(instance);
}

void InputActions::UIActions::SetCallbacks(IUIActions* instance) const {
    for (IUIActions* item : m_Wrapper->m_UIActionsCallbackInterfaces)
        Unregister(item);
    // Unregister above leaves the list as it was, so it is emptied here, before AddCallbacks
    // checks it for duplicates. With a null instance the map ends up with no receivers.
    m_Wrapper->m_UIActionsCallbackInterfaces.clear();
    AddCallbacks(instance);
}

} // namespace Kelvane::OnScreenKeyboard
