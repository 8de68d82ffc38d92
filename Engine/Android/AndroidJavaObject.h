/*
 * Wraps Java objects and classes in owning C++ values and translates typed calls for the bridge. A
 * call turns its arguments into bridge values with ToValue, derives the Java result type from R
 * with TypeOf, and passes the returned variant to Convert, which checks it and wraps a returned
 * handle in a new owner. Each wrapper made through the bridge keeps a share of it beside the
 * handle, so the release still reaches that bridge after another one is installed.
 */
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Engine/Android/AndroidBridge.h"

namespace Engine {

// An owned reference to a Java object, released through the bridge when it goes away.
// Move-only. Calls take their arguments as bool, int, text, nullptr or objects.
class AndroidJavaObject {
public:
    // Null handle and no bridge: Call needs a bridge, so assign a real object first.
    AndroidJavaObject() = default;
    // new className(args...). Throws NotSupportedError without a bridge.
    template <typename... Args>
    explicit AndroidJavaObject(const std::string& className, Args&&... args)
        : AndroidJavaObject(Bridge(), New(className, {ToValue(std::forward<Args>(args))...})) {}
    ~AndroidJavaObject() { Release(); }
    // The source is left with id 0, so the handle is released once, by the new owner.
    AndroidJavaObject(AndroidJavaObject&& other) noexcept
        : m_bridge(std::move(other.m_bridge)), m_handle(std::exchange(other.m_handle, {})) {}
    AndroidJavaObject& operator=(AndroidJavaObject&& other) noexcept {
        if (this != &other) {
            // The old handle must go while m_bridge is still the bridge it belongs to. Without the
            // self check above, a self-move would release the handle it should keep.
            Release();
            m_bridge = std::move(other.m_bridge);
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    AndroidJavaObject(const AndroidJavaObject&) = delete;
    AndroidJavaObject& operator=(const AndroidJavaObject&) = delete;

    // The application's current activity.
    static AndroidJavaObject CurrentActivity();

    bool IsNull() const { return m_handle.id == 0; }
    AndroidJavaHandle Handle() const { return m_handle; }

    // R is void, bool, int, std::string or AndroidJavaObject.
    template <typename R = void, typename... Args>
    R Call(const std::string& method, Args&&... args) const {
        return Convert<R>(m_bridge->Call(m_handle, method, TypeOf<R>(), {ToValue(std::forward<Args>(args))...}));
    }

protected:
    AndroidJavaObject(std::shared_ptr<AndroidBridge> bridge, AndroidJavaHandle handle)
        : m_bridge(std::move(bridge)), m_handle(handle) {}

    static std::shared_ptr<AndroidBridge> Bridge();
    static AndroidJavaHandle New(const std::string& className, const std::vector<AndroidJavaValue>& args);

    static AndroidJavaValue ToValue(std::nullptr_t) { return nullptr; }
    static AndroidJavaValue ToValue(bool value) { return value; }
    static AndroidJavaValue ToValue(int32_t value) { return value; }
    // Without this overload a text literal would pick the bool one, because pointer to bool is a
    // standard conversion and beats the one to std::string.
    static AndroidJavaValue ToValue(const char* value) { return std::string(value); }
    static AndroidJavaValue ToValue(const std::string& value) { return value; }
    // Lends the handle: the wrapper stays its owner and must live until the call returns.
    static AndroidJavaValue ToValue(const AndroidJavaObject& value) { return value.m_handle; }

    template <typename R>
    static constexpr AndroidJavaType TypeOf() {
        if constexpr (std::is_void_v<R>)
            return AndroidJavaType::Void;
        else if constexpr (std::is_same_v<R, bool>)
            return AndroidJavaType::Boolean;
        else if constexpr (std::is_same_v<R, int32_t>)
            return AndroidJavaType::Int;
        else if constexpr (std::is_same_v<R, std::string>)
            return AndroidJavaType::String;
        else {
            // The condition depends on R, so it fails only when an unsupported type, such as
            // float, is used.
            static_assert(std::is_same_v<R, AndroidJavaObject>, "unsupported Java result type");
            return AndroidJavaType::Object;
        }
    }

    // A returned object shares this wrapper's bridge and owns its handle, even if that handle is
    // null.
    template <typename R>
    R Convert(AndroidJavaValue value) const {
        if constexpr (std::is_void_v<R>)
            return;
        else if constexpr (std::is_same_v<R, AndroidJavaObject>)
            return AndroidJavaObject(m_bridge, Expect<AndroidJavaHandle>(value));
        else
            return Expect<R>(value);
    }

    template <typename T>
    static T Expect(const AndroidJavaValue& value) {
        // The variant must hold exactly T, with no conversion between numbers: an int 1 where bool
        // is expected throws.
        if (const T* v = std::get_if<T>(&value))
            return *v;
        // Java references may be null, so null becomes a null handle or empty text. A caller can't
        // tell null text from "". For bool and int a null falls through to the throw.
        if constexpr (std::is_same_v<T, AndroidJavaHandle> || std::is_same_v<T, std::string>)
            if (std::holds_alternative<std::nullptr_t>(value))
                return T{};
        throw AndroidJavaError("AndroidJavaObject: the bridge returned a value of another type");
    }

    void Release() noexcept;

    std::shared_ptr<AndroidBridge> m_bridge;
    AndroidJavaHandle m_handle;
};

// A Java class, for its static fields and methods.
class AndroidJavaClass : public AndroidJavaObject {
public:
    // Throws NotSupportedError without a bridge, AndroidJavaError when the class is missing.
    explicit AndroidJavaClass(const std::string& className);

    template <typename R>
    R GetStatic(const std::string& field) const {
        // A field of object type comes back as a new wrapper that releases its own handle.
        return Convert<R>(m_bridge->GetStaticField(m_handle, field, TypeOf<R>()));
    }
    // Works like Call, except that m_handle is the class, so no instance is needed.
    template <typename R = void, typename... Args>
    R CallStatic(const std::string& method, Args&&... args) const {
        return Convert<R>(m_bridge->CallStatic(m_handle, method, TypeOf<R>(), {ToValue(std::forward<Args>(args))...}));
    }
};

} // namespace Engine
