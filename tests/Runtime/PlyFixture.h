#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Assets/PlyFileWriter.h"
#include "Support/TestFolder.h"

// A temporary folder per test, and PLY files built from a header text and float records.
class PlyFixture : public ::testing::Test {
protected:
    // Header lines for the given vertex count and float properties, each line ending in "\n".
    static std::string SplatHeader(const std::string& vertexCount, const std::vector<std::string>& properties) {
        std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex " + vertexCount + "\n";
        for (const std::string& p : properties)
            header += "property float " + p + "\n";
        return header + "end_header\n";
    }

    // As training tools write them: x y z nx ny nz f_dc_0..2 [f_rest_0..n-1] opacity
    // scale_0..2 rot_0..3, 17 + n properties.
    static std::vector<std::string> SplatProperties(int shCount = 0) {
        return Orvex::PlyFileWriter::SplatProperties(shCount);
    }

    std::string WriteFile(const std::string& name, const std::string& header, const std::vector<float>& records = {},
                          const std::string& tail = {}) {
        const std::filesystem::path path = m_folder / name;
        std::ofstream out(path, std::ios::binary);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(float)));
        out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
        EXPECT_TRUE(out.good());
        return path.string();
    }

    // The load's error message, failing the test when it throws none or another type.
    template <typename Error, typename Asset>
    static std::string LoadError(Asset& asset, const std::string& path) {
        try {
            asset.LoadFromPly(path);
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error of the expected type";
        return {};
    }

    const std::filesystem::path& Folder() const { return m_folder.Path(); }

private:
    TestFolder m_folder;
};
