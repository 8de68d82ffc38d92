#pragma once

#include <cstdint>
#include <filesystem>

// The environment of an in-process OpenXR runtime (Monado) for one test: the loader finds the
// runtime through XR_RUNTIME_JSON (from ORVEX_XR_RUNTIME_JSON, which CTest sets), it runs with
// its null compositor and takes head and controllers from its remote driver on a free port of
// its own, with runtime, configuration and cache folders of its own in a temporary folder that
// is removed at the end. Fails the test (throws) when no runtime manifest was given.
class XrTestRuntime {
public:
    XrTestRuntime();
    ~XrTestRuntime();
    XrTestRuntime(const XrTestRuntime&) = delete;
    XrTestRuntime& operator=(const XrTestRuntime&) = delete;

    uint16_t RemotePort() const { return m_port; }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    uint16_t m_port = 0;
};
