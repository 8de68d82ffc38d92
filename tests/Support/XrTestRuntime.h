#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "Support/ScopedEnvironmentVariable.h"
#include "Support/TestFolder.h"

// The environment of an in-process OpenXR runtime (Monado) for one test: the loader finds the
// runtime through XR_RUNTIME_JSON (from ORVEX_XR_RUNTIME_JSON, which CTest sets), it runs with
// its null compositor and takes head and controllers from its remote driver on a free port of
// its own, with runtime, configuration and cache folders of its own in the test's folder
// (TestFolder); the variables are put back at the end. Fails the test (throws) when no runtime
// manifest was given.
class XrTestRuntime {
public:
    XrTestRuntime();
    XrTestRuntime(const XrTestRuntime&) = delete;
    XrTestRuntime& operator=(const XrTestRuntime&) = delete;

    uint16_t RemotePort() const { return m_port; }
    const std::filesystem::path& Folder() const { return m_folder.Path(); }

private:
    TestFolder m_folder;
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> m_variables;
    uint16_t m_port = 0;
};
