#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Ref.h"
#include "Engine/Host/HostBindings.h"
#include "Engine/Host/RayPointer.h"
#include "Engine/Math/Vector2.h"
#include "Engine/Scene/Collider.h"
#include "Engine/Window/WindowEvents.h"

namespace Engine {

class Camera;

// Stands in for the headset on a desktop: the window's keys and mouse drive the head (the
// main camera), the right controller (pose, trigger, primary button, grip) and the system
// keyboard, through the bindings of HostBindings().
//
// - Devices: the Keyboard, Mouse and XRController input devices get every key, button,
//   cursor move and scroll, so input actions bound to them work as on the headset.
// - Head: right-mouse drag turns the main camera, W A S D Q E move it (DesktopHead).
// - Pointer: the scene's RayPointer is aimed from the camera through the cursor; the
//   controller's pose (the pointer's object and the XRController's device pose) sits at the
//   right hand, looking at what the cursor points at.
// - Text: while the system keyboard is open, keys type into it (Enter closes it as done,
//   Escape as cancelled) and reach nothing else. Otherwise, while an input field has the
//   text focus, typing, Backspace, Delete and the Left and Right arrows edit it, Enter and
//   Escape end its editing, and keys press no binding; the Keyboard device still sees them.
//
// Events may come at any time between frames (a window, a script, a test); the host's
// per-frame work runs at the start of each frame of the World current at construction,
// which must outlive the host.
class DesktopHost : public WindowEvents {
public:
    // The right hand's place in the head's space.
    static constexpr Vector3 kHandOffset{0.18f, -0.22f, 0.25f};

    // width and height: the view's size in pixels.
    DesktopHost(int width, int height);
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;
    ~DesktopHost();

    // The window's events.
    void OnKey(int key, bool pressed) override;
    void OnText(char32_t codePoint) override;
    void OnCursor(double x, double y) override;
    void OnMouseButton(int button, bool pressed) override;
    void OnScroll(double dx, double dy) override;
    void OnResize(int width, int height) override;

    // What scripts do, through the same events.
    // A trigger click at a window point (pixels from the top-left corner).
    void ClickAt(Vector2 windowPoint);
    // Presses the binding's key or button now and releases it at the end of the next frame.
    // Raises std::invalid_argument for a name the table lacks.
    void PressForOneFrame(std::string_view bindingName);
    // Types UTF-8 text on the physical keyboard ("\n" is Enter).
    void TypeText(std::string_view utf8);
    // Turns the head toward a world point.
    void LookAt(Vector3 worldPoint);
    // Moves the cursor onto a world point, so the pointer's ray passes through it; false
    // (nothing moved) when the point is behind the head.
    bool AimAt(Vector3 worldPoint);

    // Escape was pressed with no system keyboard open and no field being edited.
    bool QuitRequested() const { return m_quit; }
    Vector2 Cursor() const { return m_cursor; }
    // The ray from the main camera through a window point; none without a main camera.
    std::optional<Ray> RayThrough(Vector2 windowPoint) const;
    // Where a world point shows in the window; none when it is behind the camera or there
    // is no main camera.
    std::optional<Vector2> WindowPointOf(Vector3 worldPoint) const;
    // The pointer driven: the scene's first RayPointer; none when the scene has none.
    RayPointer* Pointer() const;

private:
    void BeginFrame();
    void EndFrame();
    void Apply(const HostBinding& binding, bool pressed);
    void AimPointer();
    void PressPointerButton(const std::string& name, bool pressed, void (RayPointer::*press)(bool));
    bool TypeIntoSystemKeyboard(int key);
    bool EditFocusedField(int key);
    Camera* Head() const;

    int m_width, m_height;
    Vector2 m_cursor;
    bool m_looking = false;
    std::set<HostAction> m_held;
    bool m_quit = false;
    std::set<int> m_keysDown;
    std::vector<std::pair<const HostBinding*, int64_t>> m_releaseAfterFrame;  // with the frame pressed in
    mutable Ref<RayPointer> m_pointer;
    int m_frameStartHook = 0;
    int m_frameEndHook = 0;
};

} // namespace Engine
