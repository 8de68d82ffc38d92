#pragma once

#include <filesystem>
#include <string>

// A folder of the running test's own in the system's temporary folder, named after the test.
// Removed with everything in it when this object goes, unless the test has failed: then it
// stays, and its path is printed, so that the files can be looked at.
// Make it inside a test or a fixture, never at namespace scope.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};
