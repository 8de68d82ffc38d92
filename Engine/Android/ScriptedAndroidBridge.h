#pragma once

#include <map>
#include <string>
#include <vector>

#include "Engine/Android/AndroidBridge.h"

namespace Engine {

// A bridge for tests on the desktop: answers from a script and records every call as a line
// of text. Handles are named in the lines: a class by its name, the activity "activity",
// a constructed object "new <class>", an object a call returned "<method>()".
//   FindClass android.os.Build$VERSION
//   GetStatic android.os.Build$VERSION.SDK_INT
//   CallStatic android.net.Uri.fromParts("package", "com.example", null)
//   New android.content.Intent("action")
//   Call activity.getPackageName()
//   CurrentActivity
//   Release new android.content.Intent
class ScriptedAndroidBridge : public AndroidBridge {
public:
    // Answers, keyed "<class>.<member>" for static members and by method name for calls on
    // objects. A member with no answer gives false, 0, "" or a new object.
    void SetStatic(const std::string& classAndMember, AndroidJavaValue value);
    void SetResult(const std::string& method, AndroidJavaValue value);
    // The call of that method (static or not) or construction of that class throws
    // AndroidJavaError with the message.
    void FailOn(const std::string& methodOrClass, std::string message);

    const std::vector<std::string>& Calls() const { return m_calls; }
    // Handles given out and not yet released.
    size_t LiveHandles() const { return m_labels.size(); }

    AndroidJavaHandle FindClass(const std::string& className) override;
    AndroidJavaValue GetStaticField(AndroidJavaHandle cls, const std::string& field, AndroidJavaType type) override;
    AndroidJavaValue CallStatic(AndroidJavaHandle cls, const std::string& method, AndroidJavaType returnType,
                                const std::vector<AndroidJavaValue>& args) override;
    AndroidJavaHandle NewObject(const std::string& className, const std::vector<AndroidJavaValue>& args) override;
    AndroidJavaValue Call(AndroidJavaHandle object, const std::string& method, AndroidJavaType returnType,
                          const std::vector<AndroidJavaValue>& args) override;
    AndroidJavaHandle CurrentActivity() override;
    void Release(AndroidJavaHandle handle) noexcept override;

private:
    AndroidJavaHandle Issue(std::string label);
    const std::string& Label(AndroidJavaHandle handle) const;
    std::string Describe(const AndroidJavaValue& value) const;
    std::string Arguments(const std::vector<AndroidJavaValue>& args) const;
    AndroidJavaValue Answer(const AndroidJavaValue* scripted, AndroidJavaType type, const std::string& method);
    void MaybeFail(const std::string& key) const;

    std::map<std::string, AndroidJavaValue> m_static;
    std::map<std::string, AndroidJavaValue> m_results;
    std::map<std::string, std::string> m_failures;
    std::map<int64_t, std::string> m_labels;
    std::vector<std::string> m_calls;
    int64_t m_next = 1;
};

} // namespace Engine
