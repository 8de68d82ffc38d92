/*
 * Asks Android over the Java bridge whether the app may manage all files and, if not, starts the
 * system settings activity where the user can allow it.
 */
#include "Assets/Scripts/QuestPermissionHandler.h"

#include "Engine/Android/AndroidJavaObject.h"

namespace Viewer {

using Engine::AndroidJavaClass;
using Engine::AndroidJavaObject;

namespace {
constexpr int32_t kScopedStorageApiLevel = 30;
} // namespace

void QuestPermissionHandler::Awake() {
    // Handles are declared in the reverse of their release order: the Uri class, the
    // intent, the activity, Environment, Build$VERSION.
    AndroidJavaClass version("android.os.Build$VERSION");
    // The version test must come first: isExternalStorageManager exists only from API level 30 on.
    if (version.GetStatic<int32_t>("SDK_INT") < kScopedStorageApiLevel)
        return;
    AndroidJavaClass environment("android.os.Environment");
    if (environment.CallStatic<bool>("isExternalStorageManager"))
        return;
    AndroidJavaObject activity = AndroidJavaObject::CurrentActivity();
    AndroidJavaObject intent("android.content.Intent", "android.settings.MANAGE_APP_ALL_FILES_ACCESS_PERMISSION");
    const std::string packageName = activity.Call<std::string>("getPackageName");
    AndroidJavaClass uriClass("android.net.Uri");
    // Builds "package:<packageName>"; the null is the absent fragment. As the intent's data it
    // tells the settings screen which app is meant.
    AndroidJavaObject uri = uriClass.CallStatic<AndroidJavaObject>("fromParts", "package", packageName, nullptr);
    intent.Call<AndroidJavaObject>("setData", uri);
    activity.Call("startActivity", intent);
}

} // namespace Viewer
