#pragma once

#include <memory>
#include <string>

namespace Engine {

enum class SystemKeyboardType { Default, URL };

enum class SystemKeyboardStatus {
    Visible,  // open, being typed into
    Done,     // closed by confirming
    Canceled, // closed by cancelling
    LostFocus // closed because something else took the keyboard
};

struct SystemKeyboardOptions {
    SystemKeyboardType type = SystemKeyboardType::Default;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::u16string placeholder;
};

// The headset's system text keyboard, as the app sees it: opened with a text, typed into by
// the user, closed with a status. The headset platform owns the real one; here it is a
// stand-in that the desktop host (from its window's keys) or a test drives through Current().
// One keyboard at a time: opening another closes the open one with LostFocus. Main thread only.
class SystemKeyboard {
public:
    static std::shared_ptr<SystemKeyboard> Open(std::u16string text, SystemKeyboardOptions options = {});
    // The open keyboard, none when closed.
    static std::shared_ptr<SystemKeyboard> Current();

    bool Active() const { return m_status == SystemKeyboardStatus::Visible; }
    SystemKeyboardStatus Status() const { return m_status; }
    const std::u16string& Text() const { return m_text; }
    const SystemKeyboardOptions& Options() const { return m_options; }

    // The user's side (host or test). Typing into a closed keyboard does nothing.
    void SetText(std::u16string text);
    // Closing a closed keyboard does nothing; Visible is no closing status and is refused
    // with std::invalid_argument.
    void Close(SystemKeyboardStatus status);

    SystemKeyboard(std::u16string text, SystemKeyboardOptions options)
        : m_text(std::move(text)), m_options(std::move(options)) {}

private:
    std::u16string m_text;
    SystemKeyboardOptions m_options;
    SystemKeyboardStatus m_status = SystemKeyboardStatus::Visible;
};

} // namespace Engine
