/*
 * Turns window events into three things at once: control values on the Keyboard, Mouse and
 * XRController devices, edits to whatever takes text, and actions from the binding table. Key and
 * button events end in Apply, which records the held action and presses the scene's RayPointer,
 * while cursor moves just store the position and turn the head during a look. Two hooks on the
 * current World do the rest: BeginFrame moves the head and re-aims the pointer, EndFrame releases
 * scripted presses and clears the per-frame mouse values. The scripting calls go through the same
 * event handlers, so they obey the same routing.
 */
#include "Engine/Host/DesktopHost.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "Engine/Host/DesktopHead.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/Math/Quaternion.h"
#include "Engine/Platform/SystemKeyboard.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Scene/World.h"
#include "Engine/Text/Utf16.h"
#include "Engine/Time/Time.h"
#include "Engine/UI/InputField.h"

namespace Engine {

namespace {
// Factor from degrees to radians: a 90 degree field of view halves to 45, becomes pi/4, and its
// tangent is 1.
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

// The Keyboard device's control for a GLFW key; empty for keys it has none for.
std::string KeyboardControl(int key) {
    // Relies on GLFW numbering the letters consecutively: GLFW_KEY_D is three past GLFW_KEY_A and
    // so gives "d". The digits below work the same way.
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
        return std::string(1, char('a' + (key - GLFW_KEY_A)));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
        return "digit" + std::string(1, char('0' + (key - GLFW_KEY_0)));
    switch (key) {
    case GLFW_KEY_SPACE: return "space";
    case GLFW_KEY_ENTER: case GLFW_KEY_KP_ENTER: return "enter";
    case GLFW_KEY_ESCAPE: return "escape";
    case GLFW_KEY_TAB: return "tab";
    case GLFW_KEY_BACKSPACE: return "backspace";
    case GLFW_KEY_DELETE: return "delete";
    case GLFW_KEY_UP: return "upArrow";
    case GLFW_KEY_DOWN: return "downArrow";
    case GLFW_KEY_LEFT: return "leftArrow";
    case GLFW_KEY_RIGHT: return "rightArrow";
    case GLFW_KEY_LEFT_SHIFT: return "leftShift";
    case GLFW_KEY_RIGHT_SHIFT: return "rightShift";
    case GLFW_KEY_LEFT_CONTROL: return "leftCtrl";
    case GLFW_KEY_RIGHT_CONTROL: return "rightCtrl";
    case GLFW_KEY_LEFT_ALT: return "leftAlt";
    case GLFW_KEY_RIGHT_ALT: return "rightAlt";
    case GLFW_KEY_CAPS_LOCK: return "capsLock";
    default: return {};
    }
}

// Null means the Mouse device has no control for the button; OnMouseButton still looks for a
// binding.
const char* MouseControl(int button) {
    switch (button) {
    case GLFW_MOUSE_BUTTON_LEFT: return "leftButton";
    case GLFW_MOUSE_BUTTON_RIGHT: return "rightButton";
    case GLFW_MOUSE_BUTTON_MIDDLE: return "middleButton";
    default: return nullptr;
    }
}

// The GLFW key that types an ASCII character without modifiers, if any.
int KeyTyping(char32_t c) {
    // Both cases map to one key because no Shift is simulated; the character's case reaches the
    // text through OnText instead.
    if (c >= 'a' && c <= 'z')
        return GLFW_KEY_A + int(c - 'a');
    if (c >= 'A' && c <= 'Z')
        return GLFW_KEY_A + int(c - 'A');
    if (c >= '0' && c <= '9')
        return GLFW_KEY_0 + int(c - '0');
    return c == ' ' ? GLFW_KEY_SPACE : GLFW_KEY_UNKNOWN;
}

std::u16string Utf16Of(char32_t codePoint) {
    if (codePoint < 0x10000)
        return std::u16string(1, char16_t(codePoint));
    // Splits a code point above the 16-bit range into a surrogate pair. U+1F600 leaves 0xF600: its
    // upper bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
    codePoint -= 0x10000;
    return {char16_t(0xD800 + (codePoint >> 10)), char16_t(0xDC00 + (codePoint & 0x3FF))};
}

void SetControl(std::string_view path, float value) { InputSystem::SetControlValue(path, value); }

// A controller button that has both a value and a pressed flag ("trigger", "grip").
void SetAnalogueButton(const std::string& name, float value) {
    SetControl("<XRController>/" + name, value);
    SetControl("<XRController>/" + name + "Pressed", value);
}

// Actions that are not movements yield zero, so BeginFrame can sum the whole held set without
// filtering it. Forward plus right gives (1, 0, 1); forward plus back cancels out.
Vector3 MoveOf(HostAction action) {
    switch (action) {
    case HostAction::MoveForward: return {0, 0, 1};
    case HostAction::MoveBack: return {0, 0, -1};
    case HostAction::MoveLeft: return {-1, 0, 0};
    case HostAction::MoveRight: return {1, 0, 0};
    case HostAction::MoveDown: return {0, -1, 0};
    case HostAction::MoveUp: return {0, 1, 0};
    default: return {};
    }
}
} // namespace

DesktopHost::DesktopHost(int width, int height) : m_width(width), m_height(height) {
    // Window coordinates, counted from the top-left. Starting in the centre makes the first aim go
    // straight ahead of the camera.
    m_cursor = {width * 0.5f, height * 0.5f};
    World& world = World::Current();
    // Both hooks capture this, so their ids are kept for the destructor to remove them.
    m_frameStartHook = world.AddFrameStartHook([this] { BeginFrame(); });
    m_frameEndHook = world.AddRenderHook([this] { EndFrame(); });
    for (const char* layout : {"Keyboard", "Mouse", "XRController"})
        InputSystem::AddDevice(layout);
    SetControl("<Mouse>/position/x", m_cursor.x);
    SetControl("<Mouse>/position/y", float(m_height) - m_cursor.y);
}

DesktopHost::~DesktopHost() {
    if (!World::HasCurrent())
        return;
    World::Current().RemoveFrameStartHook(m_frameStartHook);
    World::Current().RemoveRenderHook(m_frameEndHook);
}

Camera* DesktopHost::Head() const { return Camera::Main(); }

RayPointer* DesktopHost::Pointer() const {
    // The lookup is cached, but a failed one is repeated on the next call, so a pointer added to
    // the scene later is still found.
    if (!m_pointer)
        m_pointer = World::Current().FindFirstObjectByType<RayPointer>();
    return m_pointer.Get();
}

void DesktopHost::OnKey(int key, bool pressed) {
    // Just presses are offered to the system keyboard. A release must get past it, or a key held
    // since before it opened would stay down.
    if (pressed && TypeIntoSystemKeyboard(key))
        return;
    if (!pressed && !m_keysDown.contains(key))
        return;  // pressed while the system keyboard had it: nothing to release
    if (pressed)
        m_keysDown.insert(key);
    else
        m_keysDown.erase(key);
    // Set before the field gets its turn, so input actions see the key even when the press is
    // spent on editing.
    if (const std::string control = KeyboardControl(key); !control.empty())
        SetControl("<Keyboard>/" + control, pressed ? 1.0f : 0.0f);
    if (pressed && EditFocusedField(key))
        return;
    // A release can arrive here although its press went to a field. That is harmless: Apply erases
    // an action that is not held, and RayPointer ignores a release it saw no press for.
    if (const HostBinding* binding = FindHostBinding(HostInput::Key, key))
        Apply(*binding, pressed);
}

// While the system keyboard is open every key press is its, and nothing else sees it.
bool DesktopHost::TypeIntoSystemKeyboard(int key) {
    // The local shared_ptr keeps the keyboard alive through Close and SetText, even if either one
    // replaces the current keyboard.
    const std::shared_ptr<SystemKeyboard> keyboard = SystemKeyboard::Current();
    if (!keyboard || !keyboard->Active())
        return false;
    if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) {
        keyboard->Close(SystemKeyboardStatus::Done);
    } else if (key == GLFW_KEY_ESCAPE) {
        keyboard->Close(SystemKeyboardStatus::Canceled);
    } else if (key == GLFW_KEY_BACKSPACE && !keyboard->Text().empty()) {
        std::u16string text = keyboard->Text();
        // A character outside the 16-bit range takes two units and must go as a whole, since half
        // a pair is invalid text. "a" plus such a pair shrinks from three units to one.
        const bool pair = text.size() >= 2 && IsLowSurrogate(text.back()) && IsHighSurrogate(text[text.size() - 2]);
        text.resize(text.size() - (pair ? 2 : 1));
        keyboard->SetText(std::move(text));
    }
    // Letters are consumed here without being typed; their characters arrive separately through
    // OnText.
    return true;
}

// While a field has the text focus, a key press edits it and stands for no binding, so that
// typing "w" or a space moves no head and hides no menu; releases still end what was held.
// Escape ends the editing as Enter does (the text stays), rather than ending the run.
bool DesktopHost::EditFocusedField(int key) {
    InputField* field = InputField::TextFocus();
    if (!field)
        return false;
    switch (key) {
    case GLFW_KEY_BACKSPACE: field->DeleteBeforeCaret(); break;
    case GLFW_KEY_DELETE: field->DeleteAtCaret(); break;
    case GLFW_KEY_LEFT: field->MoveCaret(-1); break;
    case GLFW_KEY_RIGHT: field->MoveCaret(+1); break;
    case GLFW_KEY_ENTER: case GLFW_KEY_KP_ENTER: case GLFW_KEY_ESCAPE: field->EndEdit(); break;
    default: break;
    }
    return true;
}

// Uses the same precedence as OnKey: an open system keyboard first, then the focused field. With
// neither, the character is dropped.
void DesktopHost::OnText(char32_t codePoint) {
    if (const std::shared_ptr<SystemKeyboard> keyboard = SystemKeyboard::Current(); keyboard && keyboard->Active())
        keyboard->SetText(keyboard->Text() + Utf16Of(codePoint));
    else if (InputField* field = InputField::TextFocus())
        field->InsertAtCaret(Utf16Of(codePoint));
}

void DesktopHost::OnCursor(double x, double y) {
    const Vector2 cursor{float(x), float(y)};
    const Vector2 delta = cursor - m_cursor;
    m_cursor = cursor;
    SetControl("<Mouse>/position/x", cursor.x);
    SetControl("<Mouse>/position/y", float(m_height) - cursor.y);  // the device counts from the bottom
    SetControl("<Mouse>/delta/x", delta.x);
    // Negated to match the flipped position: a cursor moving 10 pixels down the window reports
    // -10.
    SetControl("<Mouse>/delta/y", -delta.y);
    // The head turns by the raw window delta, with y growing downward. The pointer is not aimed
    // here; the next press or frame start does that.
    if (m_looking)
        if (Camera* head = Head())
            DesktopHead::Turn(head->GetTransform(), delta.x, delta.y);
}

void DesktopHost::OnMouseButton(int button, bool pressed) {
    if (const char* control = MouseControl(button)) {
        SetControl(std::string("<Mouse>/") + control, pressed ? 1.0f : 0.0f);
        if (button == GLFW_MOUSE_BUTTON_LEFT)
            SetControl("<Mouse>/press", pressed ? 1.0f : 0.0f);
    }
    if (const HostBinding* binding = FindHostBinding(HostInput::MouseButton, button))
        Apply(*binding, pressed);
}

// The values stay on the device until EndFrame zeroes them.
void DesktopHost::OnScroll(double dx, double dy) {
    SetControl("<Mouse>/scroll/x", float(dx));
    SetControl("<Mouse>/scroll/y", float(dy));
}

void DesktopHost::OnResize(int width, int height) {
    // A zero size, as a minimised window can report, is ignored because RayThrough and
    // WindowPointOf divide by both dimensions.
    if (width > 0 && height > 0) {
        m_width = width;
        m_height = height;
    }
}

void DesktopHost::Apply(const HostBinding& binding, bool pressed) {
    const float value = pressed ? 1.0f : 0.0f;
    // Being a set, m_held counts a repeated press once, so movement does not speed up.
    if (pressed)
        m_held.insert(binding.action);
    else
        m_held.erase(binding.action);
    switch (binding.action) {
    case HostAction::Trigger:
        PressPointerButton("trigger", pressed, &RayPointer::SetSelectPressed);
        break;
    case HostAction::PrimaryButton:
        SetControl("<XRController>/primaryButton", value);
        break;
    case HostAction::Grip:
        PressPointerButton("grip", pressed, &RayPointer::SetTeleportPressed);
        break;
    case HostAction::Look:
        m_looking = pressed;
        break;
    case HostAction::Quit:
        // Latches: releasing the key does not withdraw the request.
        m_quit = m_quit || pressed;
        break;
    default:  // movement: held, applied each frame
        break;
    }
}

// A pointer button is aimed first, so the press lands where the cursor is now.
void DesktopHost::PressPointerButton(const std::string& name, bool pressed,
                                     void (RayPointer::*press)(bool)) {
    SetAnalogueButton(name, pressed ? 1.0f : 0.0f);
    AimPointer();
    if (RayPointer* pointer = Pointer())
        (pointer->*press)(pressed);
}

std::optional<Ray> DesktopHost::RayThrough(Vector2 windowPoint) const {
    Camera* camera = Head();
    if (!camera)
        return std::nullopt;
    // FieldOfView is the vertical angle; the aspect ratio widens x. In an 800 by 600 view at 90
    // degrees, point (600, 150) has ndc (0.5, 0.5) and the local direction (0.667, 0.5, 1) before
    // rotation.
    const float tanHalf = std::tan(camera->FieldOfView * 0.5f * kRadians);
    const float aspect = float(m_width) / float(m_height);
    const float ndcX = 2.0f * windowPoint.x / float(m_width) - 1.0f;
    const float ndcY = 1.0f - 2.0f * windowPoint.y / float(m_height);
    const Transform& eye = camera->GetTransform();
    const Vector3 local{ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f};
    return Ray{eye.Position(), (eye.Rotation() * local).Normalized()};
}

std::optional<Vector2> DesktopHost::WindowPointOf(Vector3 worldPoint) const {
    Camera* camera = Head();
    if (!camera)
        return std::nullopt;
    const Transform& eye = camera->GetTransform();
    const Vector3 local = eye.Rotation().Inverse() * (worldPoint - eye.Position());
    // Rejects points level with or behind the eye, where the divisions below would blow up or
    // mirror the result. Points in front but outside the view still give a result, beyond the
    // window's edges.
    if (local.z <= 1e-6f)
        return std::nullopt;
    const float tanHalf = std::tan(camera->FieldOfView * 0.5f * kRadians);
    const float aspect = float(m_width) / float(m_height);
    // Inverts RayThrough: in an 800 by 600 view at 90 degrees, local (2, 1.5, 3) gives ndc (0.5,
    // 0.5) and window point (600, 150).
    const float ndcX = local.x / (local.z * tanHalf * aspect);
    const float ndcY = local.y / (local.z * tanHalf);
    return Vector2{(ndcX + 1.0f) * 0.5f * float(m_width), (1.0f - ndcY) * 0.5f * float(m_height)};
}

// Aims the pointer through the cursor and puts the hand where it can be seen pointing.
void DesktopHost::AimPointer() {
    RayPointer* pointer = Pointer();
    const std::optional<Ray> ray = RayThrough(m_cursor);
    if (!pointer || !ray)
        return;
    // Must come before EndPoint() is read below, since the hit test decides where the ray ends.
    // Head() is non-null from here on, because RayThrough found a camera.
    pointer->Aim(*ray);
    const Transform& eye = Head()->GetTransform();
    const Vector3 hand = eye.TransformPoint(kHandOffset);
    Transform& controller = pointer->GetTransform();
    controller.SetPosition(hand);
    // A target at the hand itself gives no direction to look in, so the previous rotation stays.
    if (const Vector3 toward = pointer->EndPoint() - hand; toward.Magnitude() > 1e-6f)
        controller.SetRotation(Quaternion::LookRotation(toward));
    // The device pose is in the rig's space, as a tracked controller reports it.
    const Vector3 p = controller.LocalPosition();
    const Quaternion q = controller.LocalRotation();
    SetControl("<XRController>/devicePosition/x", p.x);
    SetControl("<XRController>/devicePosition/y", p.y);
    SetControl("<XRController>/devicePosition/z", p.z);
    SetControl("<XRController>/deviceRotation/x", q.x);
    SetControl("<XRController>/deviceRotation/y", q.y);
    SetControl("<XRController>/deviceRotation/z", q.z);
    SetControl("<XRController>/deviceRotation/w", q.w);
}

void DesktopHost::BeginFrame() {
    Vector3 move;
    for (HostAction action : m_held)
        move = move + MoveOf(action);
    // The head moves before the pointer is aimed, so the ray starts from this frame's eye
    // position.
    if (Camera* head = Head(); head && move.Magnitude() > 0)
        DesktopHead::Move(head->GetTransform(), move, Time::UnscaledDeltaTime());
    // Layout and head may have moved since the last event: aim afresh.
    AimPointer();
}

void DesktopHost::EndFrame() {
    // A press made during a frame is read at the next one; release it after that.
    std::vector<std::pair<const HostBinding*, int64_t>> due;
    // A press stamped with frame 7 stays while FrameCount() is 7 and falls due once it is 8. Due
    // entries are collected first because a release can run click handlers, and one calling
    // PressForOneFrame would alter the list during the walk.
    std::erase_if(m_releaseAfterFrame, [&](const auto& entry) {
        if (entry.second >= Time::FrameCount())
            return false;
        due.push_back(entry);
        return true;
    });
    for (const auto& [binding, frame] : due) {
        if (binding->input == HostInput::Key)
            OnKey(binding->code, false);
        else
            OnMouseButton(binding->code, false);
    }
    // A still mouse sends no events, so without this the last movement and scroll would be seen
    // again next frame.
    SetControl("<Mouse>/delta/x", 0);
    SetControl("<Mouse>/delta/y", 0);
    SetControl("<Mouse>/scroll/x", 0);
    SetControl("<Mouse>/scroll/y", 0);
}

void DesktopHost::ClickAt(Vector2 windowPoint) {
    OnCursor(windowPoint.x, windowPoint.y);
    OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, true);
    OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, false);
}

void DesktopHost::PressForOneFrame(std::string_view bindingName) {
    const HostBinding* binding = FindHostBinding(bindingName);
    if (!binding)
        throw std::invalid_argument("DesktopHost::PressForOneFrame(): no host binding named '" +
                                    std::string(bindingName) + "'");
    if (binding->input == HostInput::Key)
        OnKey(binding->code, true);
    else
        OnMouseButton(binding->code, true);
    // The binding points into the static table, so it stays valid until the release. If the system
    // keyboard swallowed the press, OnKey ignores that release.
    m_releaseAfterFrame.emplace_back(binding, Time::FrameCount());
}

void DesktopHost::TypeText(std::string_view utf8) {
    const std::u16string units = ToUtf16(utf8);
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            // Rejoins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // An unpaired surrogate passes through as its own value.
            c = 0x10000 + ((char32_t(units[i]) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            ++i;
        }
        // Sent as a key alone, so no newline character is inserted in the text.
        if (c == U'\n') {
            OnKey(GLFW_KEY_ENTER, true);
            OnKey(GLFW_KEY_ENTER, false);
            continue;
        }
        const int key = KeyTyping(c);
        // Characters without a key here, such as punctuation, arrive as text alone. When nothing
        // is taking text, the key still works its binding: a space presses the primary button.
        if (key != GLFW_KEY_UNKNOWN)
            OnKey(key, true);
        OnText(c);
        if (key != GLFW_KEY_UNKNOWN)
            OnKey(key, false);
    }
}

void DesktopHost::LookAt(Vector3 worldPoint) {
    if (Camera* head = Head()) {
        DesktopHead::LookAt(head->GetTransform(), worldPoint);
        // Turning the head swings the ray through the unmoved cursor, so the pointer is aimed
        // again at once.
        AimPointer();
    }
}

// Also false without a main camera. The head is not turned, so a point behind it needs LookAt
// first.
bool DesktopHost::AimAt(Vector3 worldPoint) {
    const std::optional<Vector2> point = WindowPointOf(worldPoint);
    if (!point)
        return false;
    OnCursor(point->x, point->y);
    AimPointer();
    return true;
}

} // namespace Engine
