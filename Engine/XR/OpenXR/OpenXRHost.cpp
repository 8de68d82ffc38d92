/*
 * Runs a stereo headset session over OpenXR and draws the scene into it with the engine's own
 * Vulkan device. Construction goes from runtime instance to device, session and one swapchain per
 * eye, each step using the handles of the one before. After that PollEvents follows the session
 * state, and each frame runs BeginFrame, the render hook and EndFrame in that order. BeginFrame
 * places the head, hand and eyes for the time the frame will be seen, the hook draws the eyes, and
 * EndFrame submits them. The steps share their handles and frame flags through Impl.
 */
#include "Engine/XR/OpenXR/OpenXRHost.h"

#include "Engine/Core/Ref.h"
#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Host/RayPointer.h"
#include "Engine/Gpu/Vulkan/VulkanExternal.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/Log/Log.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/XR/OpenXR/OpenXRCall.h"
#include "Engine/XR/OpenXR/OpenXRInput.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace OpenXR {

// The runtime can name a result only through an instance. Without one, or when the lookup fails,
// the number stands in, as in "XrResult -2".
std::string ResultName(XrInstance instance, XrResult result) {
    char text[XR_MAX_RESULT_STRING_SIZE] = {};
    if (instance && XR_SUCCEEDED(xrResultToString(instance, result, text)))
        return text;
    return "XrResult " + std::to_string(result);
}

// Only negative results count as failures. Positive ones such as XR_EVENT_UNAVAILABLE or
// XR_TIMEOUT_EXPIRED pass, so a caller that cares about them must compare the result itself.
void Check(XrInstance instance, XrResult result, const char* what) {
    if (XR_FAILED(result))
        throw std::runtime_error(std::string("OpenXRHost: ") + what + ": " + ResultName(instance, result));
}

} // namespace OpenXR

using namespace OpenXR;

namespace {

constexpr XrViewConfigurationType k_stereo = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
constexpr const char* k_validationLayer = "XR_APILAYER_LUNARG_core_validation";

// Extension functions are looked up by name at run time. The cast is unchecked, so F must be the
// PFN type that belongs to name.
template <class F>
F Function(XrInstance instance, const char* name) {
    PFN_xrVoidFunction f = nullptr;
    Check(instance, xrGetInstanceProcAddr(instance, name, &f), name);
    return reinterpret_cast<F>(f);
}

// Calls one of the runtime's Vulkan creation functions and checks both of its results.
template <class Handle, class Pfn, class Info>
Handle CreateThroughRuntime(XrInstance xr, const char* name, const Info& info) {
    Handle created = VK_NULL_HANDLE;
    VkResult result = VK_SUCCESS;
    Check(xr, Function<Pfn>(xr, name)(xr, &info, &created, &result), name);
    // The OpenXR call can succeed while the Vulkan creation inside it fails, so the handle is
    // usable only after this second check.
    Vulkan::Check(result, (std::string("OpenXRHost: ") + name).c_str());
    return created;
}

// Needs both position and orientation to be valid, but not actively tracked, so a pose the runtime
// estimates still counts. The view state flags use the same bit values, which lets BeginFrame pass
// those here as well.
bool Located(XrSpaceLocationFlags flags) {
    const XrSpaceLocationFlags needed = XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
    return (flags & needed) == needed;
}

TrackedPose FromXr(const XrPosef& p) {
    return TrackedPose::FromOpenXR(p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w, p.position.x,
                                   p.position.y, p.position.z);
}

XRSessionState FromXr(XrSessionState state) {
    switch (state) {
    case XR_SESSION_STATE_IDLE: return XRSessionState::Idle;
    case XR_SESSION_STATE_READY: return XRSessionState::Ready;
    case XR_SESSION_STATE_SYNCHRONIZED: return XRSessionState::Synchronized;
    case XR_SESSION_STATE_VISIBLE: return XRSessionState::Visible;
    case XR_SESSION_STATE_FOCUSED: return XRSessionState::Focused;
    case XR_SESSION_STATE_STOPPING: return XRSessionState::Stopping;
    case XR_SESSION_STATE_LOSS_PENDING: return XRSessionState::LossPending;
    case XR_SESSION_STATE_EXITING: return XRSessionState::Exiting;
    default: return XRSessionState::Unknown;
    }
}

} // namespace

const char* ToString(XRSessionState state) {
    switch (state) {
    case XRSessionState::Idle: return "IDLE";
    case XRSessionState::Ready: return "READY";
    case XRSessionState::Synchronized: return "SYNCHRONIZED";
    case XRSessionState::Visible: return "VISIBLE";
    case XRSessionState::Focused: return "FOCUSED";
    case XRSessionState::Stopping: return "STOPPING";
    case XRSessionState::LossPending: return "LOSS_PENDING";
    case XRSessionState::Exiting: return "EXITING";
    default: return "UNKNOWN";
    }
}

// Holds the runtime's handles and the state of the current frame. Handles start as null and are
// filled in creation order, so the destructor can clean up after a constructor that threw halfway.
struct OpenXRHost::Impl {
    XrInstance instance = XR_NULL_HANDLE;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    XrSession session = XR_NULL_HANDLE;
    XrSpace appSpace = XR_NULL_HANDLE;
    XrSpace viewSpace = XR_NULL_HANDLE;
    // Whether appSpace is a STAGE space; otherwise it is LOCAL.
    bool stage = false;
    std::unique_ptr<Input> input;

    struct Eye {
        XrSwapchain swapchain = XR_NULL_HANDLE;
        // Wrappers around images the runtime created, in swapchain order, so the index from an
        // acquire picks the matching one.
        std::vector<RenderTexture> images;
        // The runtime's own pose and field of view from the last valid locate. EndFrame hands them
        // back unchanged, while pose below is the same pose converted for the scene.
        XrView view = Make<XrView>(XR_TYPE_VIEW);
        std::optional<TrackedPose> pose;
        // Filled only when the settings ask for keepEyePixels.
        std::vector<uint8_t> pixels;
    };
    Eye eyes[2];

    XrFrameState frame = Make<XrFrameState>(XR_TYPE_FRAME_STATE);
    // True between BeginFrame and EndFrame; RenderEyes does nothing outside that span and EndFrame
    // throws.
    bool frameBegun = false;
    // Set once both eyes are drawn. While it is false, EndFrame submits the frame without a layer.
    bool rendered = false;
    bool viewsValid = false;

    Ref<Camera> head;
    Ref<SceneObject> rightController;  // none once destroyed
    Ref<RayPointer> pointer;  // on the right controller's object, when it has one

    // A script's hand: where it aims, and the button it holds for this frame and the one
    // held in the frame before (released now).
    std::optional<Vector3> scriptedTarget;
    // pressNext waits for the next BeginFrame that has focus; a second request before then
    // replaces the first.
    std::string pressNext, pressed;

    // Aims the pointer along the right controller and gives it trigger (select) and squeeze
    // (teleport), as the desktop host gives it the mouse and the grip key.
    void DrivePointer() {
        RayPointer* p = pointer.Get();
        if (!p || !rightController)
            return;
        const Transform& hand = rightController->GetTransform();
        const Vector3 origin = hand.Position();
        Vector3 direction = hand.Forward();
        // A target practically at the hand gives no direction to normalise, so the hand's own
        // forward is kept.
        if (scriptedTarget && (*scriptedTarget - origin).Magnitude() > 1e-6f)
            direction = (*scriptedTarget - origin).Normalized();
        p->Aim(Ray{origin, direction});
        // The analogue value becomes a button at half travel: 0.49 is up, 0.5 is down. A scripted
        // press counts as down whatever the real trigger does.
        p->SetSelectPressed(input->RightTrigger() >= 0.5f || pressed == "trigger");
        p->SetTeleportPressed(input->RightSqueeze() >= 0.5f || pressed == "grip");
    }

    // The script's button: the one held last frame goes up, the one asked for goes down.
    void PressScripted() {
        // The names are those PressForOneFrame accepts. Trigger and grip each set two controls,
        // the value and its pressed button, so bindings to either one react.
        static const std::pair<const char*, std::vector<const char*>> k_controls[] = {
            {"trigger", {"trigger", "triggerPressed"}},
            {"primary", {"primaryButton"}},
            {"grip", {"grip", "gripPressed"}},
        };
        // The old button is handled first, so a button asked for in two frames running is set to 0
        // and then to 1 and ends up held. In the other order the release would win.
        for (const std::string* name : {&pressed, &pressNext})
            for (const auto& [button, controls] : k_controls)
                if (*name == button)
                    for (const char* control : controls)
                        InputSystem::SetControlValue(std::string("<XRController>/") + control,
                                                     name == &pressNext ? 1.0f : 0.0f);
        // From here pressed names this frame's button, which DrivePointer reads and the next call
        // releases. With nothing asked for it becomes empty, and then no control is touched.
        pressed = std::move(pressNext);
        pressNext.clear();
    }

    // Takes things down in the reverse of their dependencies: image wrappers before the swapchain
    // whose images they refer to, then input and spaces, then the session, and the instance last
    // because everything else came from it.
    ~Impl() {
        for (Eye& eye : eyes) {
            for (RenderTexture& image : eye.images)
                image.Dispose();
            if (eye.swapchain)
                xrDestroySwapchain(eye.swapchain);
        }
        input.reset();
        if (viewSpace) xrDestroySpace(viewSpace);
        if (appSpace) xrDestroySpace(appSpace);
        if (session) xrDestroySession(session);
        if (instance) xrDestroyInstance(instance);
    }

    void CreateInstance(const Settings& settings);
    void CreateDevice();
    void CreateSession();
    void CreateSwapchains(uint32_t width, uint32_t height);
};

void OpenXRHost::Impl::CreateInstance(const Settings& settings) {
    // The loader finds no runtime: it fails before any instance exists.
    uint32_t count = 0;
    // Asking with a capacity of 0 returns only the count; a second call fills the array. The other
    // lists in these sources are read the same way.
    const XrResult listed = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
    if (listed == XR_ERROR_RUNTIME_UNAVAILABLE || listed == XR_ERROR_INSTANCE_LOST ||
        listed == XR_ERROR_RUNTIME_FAILURE)
        throw NoOpenXRRuntime();
    Check(XR_NULL_HANDLE, listed, "xrEnumerateInstanceExtensionProperties");
    // Each element needs its type set before the runtime fills it, so the vector is built from
    // copies of a prepared one.
    std::vector<XrExtensionProperties> extensions(count, Make<XrExtensionProperties>(XR_TYPE_EXTENSION_PROPERTIES));
    Check(XR_NULL_HANDLE, xrEnumerateInstanceExtensionProperties(nullptr, count, &count, extensions.data()),
          "xrEnumerateInstanceExtensionProperties");
    // With this extension the runtime itself creates the Vulkan instance and device, which
    // CreateDevice relies on.
    const bool vulkan2 = std::any_of(extensions.begin(), extensions.end(), [](const XrExtensionProperties& e) {
        return std::strcmp(e.extensionName, XR_KHR_VULKAN_ENABLE2_EXTENSION_NAME) == 0;
    });
    if (!vulkan2)
        throw std::runtime_error("OpenXRHost: the OpenXR runtime offers no " XR_KHR_VULKAN_ENABLE2_EXTENSION_NAME);

    const char* enabled[] = {XR_KHR_VULKAN_ENABLE2_EXTENSION_NAME};
    const char* layers[] = {k_validationLayer};
    auto info = Make<XrInstanceCreateInfo>(XR_TYPE_INSTANCE_CREATE_INFO);
    // The structure starts zeroed and the last byte is never written, so the name stays
    // terminated. A longer name is cut to 127 bytes.
    std::strncpy(info.applicationInfo.applicationName, settings.applicationName.c_str(),
                 XR_MAX_APPLICATION_NAME_SIZE - 1);
    std::strcpy(info.applicationInfo.engineName, "Orvex Engine");
    info.applicationInfo.apiVersion = XR_CURRENT_API_VERSION;
    info.enabledExtensionCount = 1;
    info.enabledExtensionNames = enabled;
    // With a count of 0 the layer list is ignored. With validation on, creating the instance fails
    // if the layer is not installed.
    info.enabledApiLayerCount = settings.validation ? 1 : 0;
    info.enabledApiLayerNames = layers;
    const XrResult created = xrCreateInstance(&info, &instance);
    if (created == XR_ERROR_RUNTIME_UNAVAILABLE || created == XR_ERROR_INSTANCE_LOST)
        throw NoOpenXRRuntime();
    Check(XR_NULL_HANDLE, created, "xrCreateInstance");

    auto system = Make<XrSystemGetInfo>(XR_TYPE_SYSTEM_GET_INFO);
    system.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    // The local structure hides the member of the same name, hence this->system for the id.
    const XrResult got = xrGetSystem(instance, &system, &this->system);
    // A runtime without a headset gets its own message, apart from NoOpenXRRuntime. The instance
    // exists by now and is destroyed along with Impl.
    if (got == XR_ERROR_FORM_FACTOR_UNAVAILABLE)
        throw std::runtime_error("OpenXRHost: the OpenXR runtime has no headset connected");
    Check(instance, got, "xrGetSystem");
}

// Gives the engine callbacks that create its Vulkan objects through the runtime, so that both work
// on the same device.
void OpenXRHost::Impl::CreateDevice() {
    auto requirements = Make<XrGraphicsRequirementsVulkan2KHR>(XR_TYPE_GRAPHICS_REQUIREMENTS_VULKAN2_KHR);
    // OpenXR demands this query before a session is created with Vulkan; without it
    // xrCreateSession refuses.
    Check(instance,
          Function<PFN_xrGetVulkanGraphicsRequirements2KHR>(instance, "xrGetVulkanGraphicsRequirements2KHR")(
              instance, system, &requirements),
          "xrGetVulkanGraphicsRequirements2KHR");

    // The callbacks copy these two handles instead of capturing this, so they hold no pointer to
    // Impl. The OpenXR instance must still exist when they run.
    const XrInstance xr = instance;
    const XrSystemId id = system;
    Vulkan::DeviceCreator creator;
    creator.createInstance = [xr, id](const VkInstanceCreateInfo& vulkanInfo) {
        auto info = Make<XrVulkanInstanceCreateInfoKHR>(XR_TYPE_VULKAN_INSTANCE_CREATE_INFO_KHR);
        info.systemId = id;
        // The runtime makes its Vulkan calls through this loader entry point, and may add the
        // extensions it needs to the ones in vulkanInfo.
        info.pfnGetInstanceProcAddr = &vkGetInstanceProcAddr;
        info.vulkanCreateInfo = &vulkanInfo;
        return CreateThroughRuntime<VkInstance, PFN_xrCreateVulkanInstanceKHR>(xr, "xrCreateVulkanInstanceKHR", info);
    };
    // The runtime picks the GPU, since on a machine with several only the one that drives the
    // headset will do.
    creator.physicalDevice = [xr, id](VkInstance vulkanInstance) {
        auto info = Make<XrVulkanGraphicsDeviceGetInfoKHR>(XR_TYPE_VULKAN_GRAPHICS_DEVICE_GET_INFO_KHR);
        info.systemId = id;
        info.vulkanInstance = vulkanInstance;
        VkPhysicalDevice physical = VK_NULL_HANDLE;
        Check(xr, Function<PFN_xrGetVulkanGraphicsDevice2KHR>(xr, "xrGetVulkanGraphicsDevice2KHR")(xr, &info, &physical),
              "xrGetVulkanGraphicsDevice2KHR");
        return physical;
    };
    creator.createDevice = [xr, id](VkPhysicalDevice physical, const VkDeviceCreateInfo& vulkanInfo) {
        auto info = Make<XrVulkanDeviceCreateInfoKHR>(XR_TYPE_VULKAN_DEVICE_CREATE_INFO_KHR);
        info.systemId = id;
        info.pfnGetInstanceProcAddr = &vkGetInstanceProcAddr;
        info.vulkanPhysicalDevice = physical;
        info.vulkanCreateInfo = &vulkanInfo;
        return CreateThroughRuntime<VkDevice, PFN_xrCreateVulkanDeviceKHR>(xr, "xrCreateVulkanDeviceKHR", info);
    };
    // The creator must be in place before the handles are asked for, because that request is what
    // makes the device.
    Vulkan::ExternalImages::UseCreator(std::move(creator));
    Vulkan::ExternalImages::DeviceHandles();  // made now, by the runtime
}

void OpenXRHost::Impl::CreateSession() {
    // The session is tied to the engine's device and to one queue of it, the queue on which the
    // runtime expects the eye images to be drawn.
    const Vulkan::ExternalImages::Handles vk = Vulkan::ExternalImages::DeviceHandles();
    auto binding = Make<XrGraphicsBindingVulkan2KHR>(XR_TYPE_GRAPHICS_BINDING_VULKAN2_KHR);
    binding.instance = vk.instance;
    binding.physicalDevice = vk.physicalDevice;
    binding.device = vk.device;
    binding.queueFamilyIndex = vk.queueFamily;
    binding.queueIndex = vk.queueIndex;
    auto info = Make<XrSessionCreateInfo>(XR_TYPE_SESSION_CREATE_INFO);
    // The Vulkan binding travels in the next chain. It is a local, which is enough because it is
    // read during xrCreateSession.
    info.next = &binding;
    info.systemId = system;
    Check(instance, xrCreateSession(instance, &info, &session), "xrCreateSession");

    uint32_t count = 0;
    Check(instance, xrEnumerateReferenceSpaces(session, 0, &count, nullptr), "xrEnumerateReferenceSpaces");
    std::vector<XrReferenceSpaceType> spaces(count);
    Check(instance, xrEnumerateReferenceSpaces(session, count, &count, spaces.data()), "xrEnumerateReferenceSpaces");
    // STAGE puts the origin on the floor of the play area. LOCAL, which every runtime has, starts
    // near the head, so heights differ between the two.
    stage = std::find(spaces.begin(), spaces.end(), XR_REFERENCE_SPACE_TYPE_STAGE) != spaces.end();

    auto space = Make<XrReferenceSpaceCreateInfo>(XR_TYPE_REFERENCE_SPACE_CREATE_INFO);
    // A zeroed quaternion is no rotation and would be rejected as an invalid pose; w = 1 makes it
    // the identity.
    space.poseInReferenceSpace.orientation.w = 1;
    space.referenceSpaceType = stage ? XR_REFERENCE_SPACE_TYPE_STAGE : XR_REFERENCE_SPACE_TYPE_LOCAL;
    Check(instance, xrCreateReferenceSpace(session, &space, &appSpace), "xrCreateReferenceSpace");
    // The same structure serves again with its identity pose. The view space moves with the head,
    // so locating it in appSpace gives the head pose.
    space.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
    Check(instance, xrCreateReferenceSpace(session, &space, &viewSpace), "xrCreateReferenceSpace");
    input->Attach(session);
}

void OpenXRHost::Impl::CreateSwapchains(uint32_t width, uint32_t height) {
    uint32_t count = 0;
    Check(instance, xrEnumerateSwapchainFormats(session, 0, &count, nullptr), "xrEnumerateSwapchainFormats");
    std::vector<int64_t> formats(count);
    Check(instance, xrEnumerateSwapchainFormats(session, count, &count, formats.data()), "xrEnumerateSwapchainFormats");
    auto offered = [&](VkFormat f) { return std::find(formats.begin(), formats.end(), int64_t(f)) != formats.end(); };
    // sRGB, so the compositor reads what is drawn as it is shown on a desktop; the draws write
    // it through a UNORM view and so store their values as written, like any target here.
    const bool srgb = offered(VK_FORMAT_R8G8B8A8_SRGB);
    if (!srgb && !offered(VK_FORMAT_R8G8B8A8_UNORM))
        throw std::runtime_error("OpenXRHost: the OpenXR runtime offers no RGBA8 swapchain format");

    for (int e = 0; e < 2; ++e) {
        Eye& eye = eyes[e];
        auto info = Make<XrSwapchainCreateInfo>(XR_TYPE_SWAPCHAIN_CREATE_INFO);
        // The mutable flag is what permits a UNORM view of an sRGB image. When the swapchain is
        // UNORM already, view and image agree and the flag is left out.
        info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_TRANSFER_SRC_BIT |
                          (srgb ? XR_SWAPCHAIN_USAGE_MUTABLE_FORMAT_BIT : 0);
        info.format = srgb ? VK_FORMAT_R8G8B8A8_SRGB : VK_FORMAT_R8G8B8A8_UNORM;
        info.sampleCount = 1;
        info.width = width;
        info.height = height;
        info.faceCount = 1;
        info.arraySize = 1;
        info.mipCount = 1;
        Check(instance, xrCreateSwapchain(session, &info, &eye.swapchain), "xrCreateSwapchain");
        uint32_t images = 0;
        Check(instance, xrEnumerateSwapchainImages(eye.swapchain, 0, &images, nullptr), "xrEnumerateSwapchainImages");
        std::vector<XrSwapchainImageVulkan2KHR> vkImages(
            images, Make<XrSwapchainImageVulkan2KHR>(XR_TYPE_SWAPCHAIN_IMAGE_VULKAN2_KHR));
        Check(instance,
              xrEnumerateSwapchainImages(eye.swapchain, images, &images,
                                         reinterpret_cast<XrSwapchainImageBaseHeader*>(vkImages.data())),
              "xrEnumerateSwapchainImages");
        // Wrapped as UNORM whichever format was chosen, and in the runtime's order, so that
        // RenderEyes can index by the acquired image number.
        for (uint32_t i = 0; i < images; ++i)
            eye.images.push_back(Vulkan::ExternalImages::Wrap(vkImages[i].image, VK_FORMAT_R8G8B8A8_UNORM, width, height,
                                                              "eye" + std::to_string(e) + " image " + std::to_string(i)));
    }
}

// If a step throws, m_impl is already a complete member and its destructor frees what was made so
// far.
OpenXRHost::OpenXRHost(Settings settings) : m_impl(std::make_unique<Impl>()), m_settings(std::move(settings)) {
    Impl& x = *m_impl;
    x.CreateInstance(m_settings);
    auto properties = Make<XrInstanceProperties>(XR_TYPE_INSTANCE_PROPERTIES);
    Check(x.instance, xrGetInstanceProperties(x.instance, &properties), "xrGetInstanceProperties");
    m_runtimeName = properties.runtimeName;

    uint32_t count = 0;
    Check(x.instance, xrEnumerateViewConfigurationViews(x.instance, x.system, k_stereo, 0, &count, nullptr),
          "xrEnumerateViewConfigurationViews");
    // Like the other arrays the runtime fills, each view carries its structure type beforehand.
    std::vector<XrViewConfigurationView> views(count, Make<XrViewConfigurationView>(XR_TYPE_VIEW_CONFIGURATION_VIEW));
    Check(x.instance, xrEnumerateViewConfigurationViews(x.instance, x.system, k_stereo, count, &count, views.data()),
          "xrEnumerateViewConfigurationViews");
    // Eyes, views and layers are arrays of two throughout, so any other count stops here.
    if (count != 2)
        throw std::runtime_error("OpenXRHost: the headset has " + std::to_string(count) + " views, not two");
    // Both eyes use the size recommended for the first view, so one width and height describe both
    // swapchains.
    m_width = views[0].recommendedImageRectWidth;
    m_height = views[0].recommendedImageRectHeight;

    // The order matters: the session needs the device, CreateSession attaches the input to the new
    // session, and swapchains can only be made from a session.
    x.CreateDevice();
    x.input = std::make_unique<Input>(x.instance);
    x.CreateSession();
    x.CreateSwapchains(m_width, m_height);
    Log::Info("[XR] " + m_runtimeName + ": " + std::to_string(m_width) + "x" + std::to_string(m_height) +
              " per eye, " + ReferenceSpaceName() + " space");
}

// Defined here because destroying m_impl needs the full Impl type, which the header does not have.
OpenXRHost::~OpenXRHost() = default;

const char* OpenXRHost::ReferenceSpaceName() const { return m_impl->stage ? "STAGE" : "LOCAL"; }

// Without a right controller both its references are cleared. A controller whose object has no
// RayPointer still follows the hand, but DrivePointer then has nothing to aim.
void OpenXRHost::Attach(Camera& head, Transform* rightController) {
    m_impl->head = Ref<Camera>(&head);
    m_impl->rightController = rightController ? Ref<SceneObject>(&rightController->GetSceneObject()) : Ref<SceneObject>();
    m_impl->pointer = rightController ? Ref<RayPointer>(rightController->GetSceneObject().GetComponent<RayPointer>())
                                      : Ref<RayPointer>();
}

// The hook captures this, so the host must live as long as the hook can run. The queue is cleared
// after both eyes have drawn from it, and also when RenderEyes had nothing to draw.
int OpenXRHost::Install(World& world) {
    return world.AddRenderHook([this] {
        RenderEyes();
        DrawQueue::Clear();
    });
}

void OpenXRHost::SetState(XRSessionState state) {
    // Outside focus BeginFrame neither syncs input nor drives the pointer, so the real trigger and
    // squeeze are released and passed on here, once, on the way out.
    if (m_state == XRSessionState::Focused && state != XRSessionState::Focused) {
        m_impl->input->Release();
        m_impl->DrivePointer();  // its buttons up
    }
    m_state = state;
    m_states.push_back(state);
    Log::Info(std::string("[XR] session state ") + ToString(state));
}

// Empties the runtime's event queue and moves the session along with it. Call it regularly even
// while no frames run, since the session only begins in answer to an event read here.
void OpenXRHost::PollEvents() {
    Impl& x = *m_impl;
    auto event = Make<XrEventDataBuffer>(XR_TYPE_EVENT_DATA_BUFFER);
    while (true) {
        const XrResult polled = xrPollEvent(x.instance, &event);
        if (polled == XR_EVENT_UNAVAILABLE)
            return;
        Check(x.instance, polled, "xrPollEvent");
        if (event.type == XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING) {
            m_shouldExit = true;
        } else if (event.type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED) {
            // Every event structure begins with the same type and next fields, so the buffer can
            // be read as the kind its type names.
            const auto& changed = reinterpret_cast<const XrEventDataSessionStateChanged&>(event);
            SetState(FromXr(changed.state));
            switch (changed.state) {
            // A session may begin only once the runtime reports READY. From then on BeginFrame is
            // allowed.
            case XR_SESSION_STATE_READY: {
                auto begin = Make<XrSessionBeginInfo>(XR_TYPE_SESSION_BEGIN_INFO);
                begin.primaryViewConfigurationType = k_stereo;
                Check(x.instance, xrBeginSession(x.session, &begin), "xrBeginSession");
                m_running = true;
                break;
            }
            // The runtime waits for this call, which is valid only in the STOPPING state. The
            // session object survives and can become READY again.
            case XR_SESSION_STATE_STOPPING:
                Check(x.instance, xrEndSession(x.session), "xrEndSession");
                m_running = false;
                break;
            // Both states are final for this session, so frames stop and the host is told to
            // leave; the handles stay until Impl is destroyed.
            case XR_SESSION_STATE_EXITING:
            case XR_SESSION_STATE_LOSS_PENDING:
                m_running = false;
                m_shouldExit = true;
                break;
            default: break;
            }
        }
        // The runtime has overwritten the type with that of the event, and the next poll requires
        // the buffer type again.
        event = Make<XrEventDataBuffer>(XR_TYPE_EVENT_DATA_BUFFER);
    }
}

// Only asks. The end arrives later through PollEvents, as STOPPING and then EXITING. A session
// that is not running cannot be asked, so the call then does nothing.
void OpenXRHost::RequestExit() {
    if (m_impl->session && m_running)
        Check(m_impl->instance, xrRequestExitSession(m_impl->session), "xrRequestExitSession");
}

void OpenXRHost::BeginFrame() {
    Impl& x = *m_impl;
    if (!m_running)
        throw std::logic_error("OpenXRHost::BeginFrame(): the session is not running");
    x.frame = Make<XrFrameState>(XR_TYPE_FRAME_STATE);
    auto wait = Make<XrFrameWaitInfo>(XR_TYPE_FRAME_WAIT_INFO);
    // Blocks until the runtime wants the next frame, which paces the main loop to the headset, and
    // predicts when that frame will be visible.
    Check(x.instance, xrWaitFrame(x.session, &wait, &x.frame), "xrWaitFrame");
    auto begin = Make<XrFrameBeginInfo>(XR_TYPE_FRAME_BEGIN_INFO);
    Check(x.instance, xrBeginFrame(x.session, &begin), "xrBeginFrame");
    x.frameBegun = true;
    // Cleared for each frame, so a frame whose eyes are never drawn is not submitted with the
    // images of an earlier one.
    x.rendered = false;
    // Head, eyes and hand are all located for this moment, and EndFrame submits with the same
    // time, so what is drawn fits where the head will be.
    const XrTime time = x.frame.predictedDisplayTime;

    // The head drives the camera's object within the rig.
    auto head = Make<XrSpaceLocation>(XR_TYPE_SPACE_LOCATION);
    Check(x.instance, xrLocateSpace(x.viewSpace, x.appSpace, time, &head), "xrLocateSpace");
    // With no valid head pose the camera stays where it was. The pose is set as a local one, so
    // moving the parent rig moves the player through the world.
    if (x.head && Located(head.locationFlags)) {
        const TrackedPose pose = FromXr(head.pose);
        Transform& t = x.head->GetTransform();
        t.SetLocalPosition(pose.position);
        t.SetLocalRotation(pose.rotation);
    }

    auto locate = Make<XrViewLocateInfo>(XR_TYPE_VIEW_LOCATE_INFO);
    locate.viewConfigurationType = k_stereo;
    locate.displayTime = time;
    locate.space = x.appSpace;
    auto viewState = Make<XrViewState>(XR_TYPE_VIEW_STATE);
    XrView views[2] = {Make<XrView>(XR_TYPE_VIEW), Make<XrView>(XR_TYPE_VIEW)};
    uint32_t count = 0;
    Check(x.instance, xrLocateViews(x.session, &locate, &viewState, 2, &count, views), "xrLocateViews");
    // If either part of the pose is invalid, the eyes keep their previous views, and RenderEyes
    // skips the frame instead of drawing with them.
    x.viewsValid = count == 2 && Located(viewState.viewStateFlags);
    for (int e = 0; e < 2 && x.viewsValid; ++e) {
        x.eyes[e].view = views[e];
        x.eyes[e].pose = FromXr(views[e].pose);
    }

    // The runtime delivers input only to a focused session. A scripted press waits for focus as
    // well.
    if (m_state == XRSessionState::Focused) {
        const std::optional<TrackedPose> aim = x.input->Sync(x.session, x.appSpace, time);
        if (aim && x.rightController) {
            x.rightController->GetTransform().SetLocalPosition(aim->position);
            x.rightController->GetTransform().SetLocalRotation(aim->rotation);
        }
        // The hand has been moved and pressed must be up to date before DrivePointer, which reads
        // both.
        x.PressScripted();
        x.DrivePointer();
    }
}

// Takes effect at once, not just at the next frame, and stays for later frames until it is
// replaced. No value returns the pointer to the hand's own direction.
void OpenXRHost::AimPointerAt(std::optional<Vector3> worldPoint) {
    m_impl->scriptedTarget = worldPoint;
    m_impl->DrivePointer();
}

// Only queues the name. The press happens in the next focused BeginFrame and is released in the
// one after; an unknown name leaves an earlier request standing.
bool OpenXRHost::PressForOneFrame(std::string_view button) {
    if (button != "trigger" && button != "primary" && button != "grip")
        return false;
    m_impl->pressNext = std::string(button);
    return true;
}

void OpenXRHost::RenderEyes() {
    Impl& x = *m_impl;
    // On each of these returns rendered stays false, so the frame still ends properly but without
    // a picture.
    if (!x.frameBegun || !x.frame.shouldRender || !x.viewsValid || !x.head || !x.head->IsActiveAndEnabled())
        return;
    Camera& camera = *x.head;
    // Eye poses are relative to the tracking space, which the camera's parent places in the world.
    // A camera without a parent has the tracking space as its world.
    const Transform* rig = camera.GetTransform().Parent();
    const Matrix4x4 rigToWorld = rig ? rig->LocalToWorldMatrix() : Matrix4x4::Identity();
    const Quaternion rigRotation = rig ? rig->Rotation() : Quaternion::Identity();
    // The camera is the head's again after the eyes, whatever happens in between.
    struct Restore {
        Camera& camera;
        RenderTarget target;
        ~Restore() {
            camera.TargetTexture = target;
            camera.ResetWorldToCameraMatrix();
            camera.ResetProjectionMatrix();
        }
    } restore{camera, camera.TargetTexture};
    for (int e = 0; e < 2; ++e) {
        Impl::Eye& eye = x.eyes[e];
        uint32_t index = 0;
        auto acquire = Make<XrSwapchainImageAcquireInfo>(XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO);
        // The runtime chooses the image, and the index need not go round in order, so it has to be
        // used as given.
        Check(x.instance, xrAcquireSwapchainImage(eye.swapchain, &acquire, &index), "xrAcquireSwapchainImage");
        // Released on every way out: the runtime waits for it.
        struct Release {
            XrSwapchain swapchain;
            ~Release() {
                auto info = Make<XrSwapchainImageReleaseInfo>(XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO);
                xrReleaseSwapchainImage(swapchain, &info);
            }
        } release{eye.swapchain};
        auto wait = Make<XrSwapchainImageWaitInfo>(XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO);
        // A timeout would be a positive result and slip through Check while the compositor may
        // still be reading the image; waiting without limit rules it out.
        wait.timeout = XR_INFINITE_DURATION;
        Check(x.instance, xrWaitSwapchainImage(eye.swapchain, &wait), "xrWaitSwapchainImage");

        const XrFovf& fov = eye.view.fov;
        // The eye's own pose replaces the view derived from the camera's transform, which stands
        // at the head's centre between the eyes.
        camera.SetWorldToCameraMatrix(eye.pose->In(rigToWorld, rigRotation).WorldToView());
        // The four angles are passed separately because a headset's view is usually lopsided: each
        // eye sees further outwards than towards the nose.
        camera.SetProjectionMatrix(ProjectionFromFov(fov.angleLeft, fov.angleRight, fov.angleUp, fov.angleDown,
                                                     camera.NearClipPlane, camera.FarClipPlane));
        camera.TargetTexture = eye.images[index];
        CameraRenderLoop::Render(camera);
        // Read back before the image is released at the end of this pass, because afterwards it
        // belongs to the runtime.
        if (m_settings.keepEyePixels)
            eye.pixels = eye.images[index].ReadPixels();
    }
    // Reached only when both eyes succeeded. An exception in either one leaves it false, and
    // EndFrame then submits no half-finished pair.
    x.rendered = true;
}

// Every begun frame has to be ended, drawn or not, before the runtime lets the loop go on
// normally.
void OpenXRHost::EndFrame() {
    Impl& x = *m_impl;
    if (!x.frameBegun)
        throw std::logic_error("OpenXRHost::EndFrame(): no frame was begun");
    XrCompositionLayerProjectionView views[2];
    for (int e = 0; e < 2; ++e) {
        views[e] = Make<XrCompositionLayerProjectionView>(XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW);
        // These must be the pose and field of view the eye was drawn with: the compositor uses
        // them to correct for head movement since then.
        views[e].pose = x.eyes[e].view.pose;
        views[e].fov = x.eyes[e].view.fov;
        views[e].subImage.swapchain = x.eyes[e].swapchain;
        views[e].subImage.imageRect = {{0, 0}, {int32_t(m_width), int32_t(m_height)}};
    }
    auto layer = Make<XrCompositionLayerProjection>(XR_TYPE_COMPOSITION_LAYER_PROJECTION);
    layer.space = x.appSpace;
    layer.viewCount = 2;
    layer.views = views;
    const XrCompositionLayerBaseHeader* layers[] = {reinterpret_cast<const XrCompositionLayerBaseHeader*>(&layer)};
    auto end = Make<XrFrameEndInfo>(XR_TYPE_FRAME_END_INFO);
    end.displayTime = x.frame.predictedDisplayTime;
    end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    // A frame without layers is valid and shows nothing of the scene.
    end.layerCount = x.rendered ? 1 : 0;
    end.layers = layers;
    // Cleared before the check, so a failed xrEndFrame does not leave the host believing that a
    // frame is still open.
    x.frameBegun = false;
    Check(x.instance, xrEndFrame(x.session, &end), "xrEndFrame");
    m_lastSubmitted = x.rendered;
    if (x.rendered)
        ++m_submitted;
}

// The eye must be 0 or 1, left and right in OpenXR's stereo order. The pixels stay empty until an
// eye is drawn with keepEyePixels on, and then hold the latest drawn frame.
const std::vector<uint8_t>& OpenXRHost::EyePixels(int eye) const { return m_impl->eyes[eye].pixels; }

// Relative to the tracking space, not the world. None before the first valid locate; after that
// the last valid pose stays, even while tracking is lost.
std::optional<TrackedPose> OpenXRHost::EyePose(int eye) const { return m_impl->eyes[eye].pose; }

// Angles are in radians from the view's centre line, with left and down normally negative. All are
// zero until the eyes have been located once.
OpenXRHost::Fov OpenXRHost::EyeFov(int eye) const {
    const XrFovf& f = m_impl->eyes[eye].view.fov;
    return {f.angleLeft, f.angleRight, f.angleUp, f.angleDown};
}

std::optional<TrackedPose> OpenXRHost::RightAimPose() const { return m_impl->input->AimPose(Input::Hand::Right); }

} // namespace Engine
