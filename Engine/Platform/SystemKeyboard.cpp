/*
 * Keeps the one open keyboard in a function-local static that Open fills and Close empties, while
 * callers may hold a closed keyboard to read its final text and status.
 */
#include "Engine/Platform/SystemKeyboard.h"

#include <stdexcept>

namespace Engine {

namespace {
std::shared_ptr<SystemKeyboard>& OpenKeyboard() {
    static std::shared_ptr<SystemKeyboard> keyboard;
    return keyboard;
}
} // namespace

std::shared_ptr<SystemKeyboard> SystemKeyboard::Open(std::u16string text, SystemKeyboardOptions options) {
    // The local copy keeps the old keyboard alive while Close clears the shared slot.
    if (std::shared_ptr<SystemKeyboard> previous = OpenKeyboard())
        previous->Close(SystemKeyboardStatus::LostFocus);
    OpenKeyboard() = std::make_shared<SystemKeyboard>(std::move(text), std::move(options));
    return OpenKeyboard();
}

std::shared_ptr<SystemKeyboard> SystemKeyboard::Current() { return OpenKeyboard(); }

void SystemKeyboard::SetText(std::u16string text) {
    if (Active())
        m_text = std::move(text);
}

void SystemKeyboard::Close(SystemKeyboardStatus status) {
    if (status == SystemKeyboardStatus::Visible)
        throw std::invalid_argument("SystemKeyboard::Close(): Visible is not a closing status");
    if (!Active())
        return;
    m_status = status;
    // A keyboard constructed directly is not in the slot and must not clear another's.
    if (OpenKeyboard().get() == this)
        OpenKeyboard().reset();
}

} // namespace Engine
