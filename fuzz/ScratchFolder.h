#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace OrvexFuzz {

// A private folder for the files a target's readers need, made on first use in the
// temporary folder and removed when the process ends normally.
class ScratchFolder {
public:
    static const std::filesystem::path& Path() {
        static ScratchFolder folder;
        return folder.m_path;
    }

    // Writes bytes to name inside the folder and returns its path.
    static std::string Write(const char* name, const uint8_t* data, size_t size) {
        const std::filesystem::path path = Path() / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out.flush())
            throw std::logic_error("ScratchFolder: cannot write " + path.string());
        return path.string();
    }

private:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvex-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::logic_error("ScratchFolder: cannot make a temporary folder");
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::filesystem::path m_path;
};

} // namespace OrvexFuzz
