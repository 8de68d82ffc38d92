/*
 * Stands in for a Java bridge by keeping everything in maps. Each call on the bridge first appends
 * its line to the record, then the calls that can fail look for a scripted failure, and only then
 * is an answer looked up or a handle issued. A failed call therefore still shows in the record.
 * Labels tie it together: a handle is only a number, and its label supplies the text for recorded
 * lines and the class part of static keys until the handle is released. Scripts must be set before
 * the code under test makes the call.
 */
#include "Engine/Android/ScriptedAndroidBridge.h"

namespace Engine {

namespace {
// Returned by reference from Label, so it has to be an object that outlives the call.
const std::string kUnknown = "<unknown handle>";
} // namespace

void ScriptedAndroidBridge::SetStatic(const std::string& classAndMember, AndroidJavaValue value) {
    m_static[classAndMember] = std::move(value);
}

// Keyed by method name alone, so one answer serves that method on every object, and a second
// SetResult for the name replaces the first.
void ScriptedAndroidBridge::SetResult(const std::string& method, AndroidJavaValue value) {
    m_results[method] = std::move(value);
}

void ScriptedAndroidBridge::FailOn(const std::string& methodOrClass, std::string message) {
    m_failures[methodOrClass] = std::move(message);
}

// Numbers start at 1 and only rise, so 0 stays free to mean null and a released number does not
// come back under another label.
AndroidJavaHandle ScriptedAndroidBridge::Issue(std::string label) {
    const AndroidJavaHandle handle{m_next++};
    m_labels.emplace(handle.id, std::move(label));
    return handle;
}

// The reference points into m_labels and holds until that handle is released; copy the text if it
// must last longer.
const std::string& ScriptedAndroidBridge::Label(AndroidJavaHandle handle) const {
    auto it = m_labels.find(handle.id);
    return it == m_labels.end() ? kUnknown : it->second;
}

std::string ScriptedAndroidBridge::Describe(const AndroidJavaValue& value) const {
    if (std::holds_alternative<std::nullptr_t>(value))
        return "null";
    if (const bool* b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    if (const int32_t* i = std::get_if<int32_t>(&value))
        return std::to_string(*i);
    if (const std::string* s = std::get_if<std::string>(&value))
        return "\"" + *s + "\"";
    // Last alternative tried: std::get throws std::bad_variant_access if the value holds anything
    // other than a handle here.
    const AndroidJavaHandle handle = std::get<AndroidJavaHandle>(value);
    return handle.id == 0 ? "null" : Label(handle);
}

std::string ScriptedAndroidBridge::Arguments(const std::vector<AndroidJavaValue>& args) const {
    std::string text = "(";
    // The separator goes before each argument except the first, so the values 1 and true give "(1,
    // true)" and no arguments give "()".
    for (size_t i = 0; i < args.size(); ++i)
        text += (i ? ", " : "") + Describe(args[i]);
    return text + ")";
}

void ScriptedAndroidBridge::MaybeFail(const std::string& key) const {
    if (auto it = m_failures.find(key); it != m_failures.end())
        throw AndroidJavaError(it->second);
}

// A scripted value is returned as it stands, without checking it against the requested type.
// Without one, the type picks the default, and Object issues a fresh, labelled handle that counts
// as live until released. That is why this method cannot be const.
AndroidJavaValue ScriptedAndroidBridge::Answer(const AndroidJavaValue* scripted, AndroidJavaType type,
                                               const std::string& method) {
    if (scripted)
        return *scripted;
    switch (type) {
    case AndroidJavaType::Void: return nullptr;
    case AndroidJavaType::Boolean: return false;
    case AndroidJavaType::Int: return int32_t(0);
    case AndroidJavaType::String: return std::string();
    case AndroidJavaType::Object: return Issue(method + "()");
    }
    return nullptr;
}

AndroidJavaHandle ScriptedAndroidBridge::FindClass(const std::string& className) {
    m_calls.push_back("FindClass " + className);
    MaybeFail(className);
    return Issue(className);
}

AndroidJavaValue ScriptedAndroidBridge::GetStaticField(AndroidJavaHandle cls, const std::string& field,
                                                       AndroidJavaType type) {
    // With a class handle labelled android.os.Build$VERSION and the field SDK_INT, the key is
    // "android.os.Build$VERSION.SDK_INT". A released class handle gives the unknown label instead,
    // so its scripted answers are no longer found.
    const std::string key = Label(cls) + "." + field;
    m_calls.push_back("GetStatic " + key);
    // Failures are keyed by the bare member name, not by the full key, so they apply to that name
    // in any class.
    MaybeFail(field);
    auto it = m_static.find(key);
    return Answer(it == m_static.end() ? nullptr : &it->second, type, field);
}

AndroidJavaValue ScriptedAndroidBridge::CallStatic(AndroidJavaHandle cls, const std::string& method,
                                                   AndroidJavaType returnType, const std::vector<AndroidJavaValue>& args) {
    const std::string key = Label(cls) + "." + method;
    m_calls.push_back("CallStatic " + key + Arguments(args));
    MaybeFail(method);
    // Shares m_static with the fields. The arguments are not part of the key, so all overloads of
    // a method get the same answer.
    auto it = m_static.find(key);
    return Answer(it == m_static.end() ? nullptr : &it->second, returnType, method);
}

AndroidJavaHandle ScriptedAndroidBridge::NewObject(const std::string& className,
                                                   const std::vector<AndroidJavaValue>& args) {
    m_calls.push_back("New " + className + Arguments(args));
    MaybeFail(className);
    return Issue("new " + className);
}

AndroidJavaValue ScriptedAndroidBridge::Call(AndroidJavaHandle object, const std::string& method,
                                             AndroidJavaType returnType, const std::vector<AndroidJavaValue>& args) {
    m_calls.push_back("Call " + Label(object) + "." + method + Arguments(args));
    MaybeFail(method);
    auto it = m_results.find(method);
    return Answer(it == m_results.end() ? nullptr : &it->second, returnType, method);
}

AndroidJavaHandle ScriptedAndroidBridge::CurrentActivity() {
    m_calls.push_back("CurrentActivity");
    return Issue("activity");
}

// The line is recorded before the label is erased, since afterwards the handle could only be named
// as unknown.
void ScriptedAndroidBridge::Release(AndroidJavaHandle handle) noexcept {
    m_calls.push_back("Release " + Label(handle));
    m_labels.erase(handle.id);
}

} // namespace Engine
