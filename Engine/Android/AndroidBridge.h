#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Engine {

// A failing call into the Android system's classes (a missing class, method or screen),
// with the system's message.
class AndroidJavaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reference to a Java object or class held by the bridge; 0 is null.
struct AndroidJavaHandle {
    int64_t id = 0;
    constexpr bool operator==(const AndroidJavaHandle&) const = default;
};

// A value crossing the bridge: null, boolean, int, string or object.
using AndroidJavaValue = std::variant<std::nullptr_t, bool, int32_t, std::string, AndroidJavaHandle>;

enum class AndroidJavaType { Void, Boolean, Int, String, Object };

// The bridge to the Android system's classes. The headset build installs the one over JNI;
// the desktop has no Android, so there is none unless a test installs a scripted one. Every
// handle a call returns is the caller's to release.
class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;

    virtual AndroidJavaHandle FindClass(const std::string& className) = 0;
    virtual AndroidJavaValue GetStaticField(AndroidJavaHandle cls, const std::string& field, AndroidJavaType type) = 0;
    virtual AndroidJavaValue CallStatic(AndroidJavaHandle cls, const std::string& method, AndroidJavaType returnType,
                                        const std::vector<AndroidJavaValue>& args) = 0;
    virtual AndroidJavaHandle NewObject(const std::string& className, const std::vector<AndroidJavaValue>& args) = 0;
    virtual AndroidJavaValue Call(AndroidJavaHandle object, const std::string& method, AndroidJavaType returnType,
                                  const std::vector<AndroidJavaValue>& args) = 0;
    // The application's current activity.
    virtual AndroidJavaHandle CurrentActivity() = 0;
    // Must not throw: it runs when handles go away.
    virtual void Release(AndroidJavaHandle handle) noexcept = 0;

    // The installed bridge; none on the desktop.
    static std::shared_ptr<AndroidBridge> Current();
    static void SetCurrent(std::shared_ptr<AndroidBridge> bridge);
};

} // namespace Engine
