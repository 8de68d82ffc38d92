/*
 * Holds the process-wide bridge and the untemplated parts of the Java wrappers. Wrappers get the
 * bridge through Bridge(), which throws when none is installed, and then keep their own share of
 * it.
 */
#include "Engine/Android/AndroidJavaObject.h"

#include "Engine/Core/Errors.h"

namespace Engine {

namespace {
std::shared_ptr<AndroidBridge>& Installed() {
    static std::shared_ptr<AndroidBridge> bridge;
    return bridge;
}
} // namespace

std::shared_ptr<AndroidBridge> AndroidBridge::Current() { return Installed(); }

void AndroidBridge::SetCurrent(std::shared_ptr<AndroidBridge> bridge) { Installed() = std::move(bridge); }

std::shared_ptr<AndroidBridge> AndroidJavaObject::Bridge() {
    std::shared_ptr<AndroidBridge> bridge = AndroidBridge::Current();
    if (!bridge)
        throw NotSupportedError("AndroidJavaObject: no Android bridge on this platform");
    return bridge;
}

AndroidJavaHandle AndroidJavaObject::New(const std::string& className, const std::vector<AndroidJavaValue>& args) {
    return Bridge()->NewObject(className, args);
}

AndroidJavaObject AndroidJavaObject::CurrentActivity() {
    std::shared_ptr<AndroidBridge> bridge = Bridge();
    // Fetched in its own statement: argument evaluation order is unspecified, so a combined call
    // could move bridge away before using it.
    const AndroidJavaHandle handle = bridge->CurrentActivity();
    return AndroidJavaObject(std::move(bridge), handle);
}

void AndroidJavaObject::Release() noexcept {
    if (m_bridge && m_handle.id != 0)
        m_bridge->Release(m_handle);
    // Clearing the handle makes a second Release do nothing.
    m_handle = {};
}

AndroidJavaClass::AndroidJavaClass(const std::string& className)
    : AndroidJavaObject(Bridge(), AndroidJavaHandle{}) {
    // The base starts with a null handle, so a throwing FindClass leaves nothing to release.
    m_handle = m_bridge->FindClass(className);
}

} // namespace Engine
