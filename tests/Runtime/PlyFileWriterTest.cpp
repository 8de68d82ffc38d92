/*
 * Writes files with PlyFileWriter and compares them byte for byte with a header text and the raw
 * floats. It also pins the property order that the loader's tests build their records on, and how
 * a failed write is reported.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlyFixture.h"
#include "Runtime/Assets/PlyFileWriter.h"

using Orvex::PlyFileWriter;

namespace {
class PlyFileWriterTest : public PlyFixture {
protected:
    // Binary mode keeps line ends and float bytes as they are on disk.
    std::string ReadBack(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Copies the floats' memory, so -0.0 keeps its sign bit in the comparison.
std::string Bytes(const std::vector<float>& values) {
    std::string bytes(values.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}
} // namespace

TEST_F(PlyFileWriterTest, WritesTheHeaderThenEveryAppendInOrder) {
    struct Case {
        std::string comment;
        std::string expectedHeader;
    };
    const Case cases[] = {
        {"", "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float a\nproperty float b\nend_header\n"},
        {"a scene",
         "ply\nformat binary_little_endian 1.0\ncomment a scene\nelement vertex 3\nproperty float a\n"
         "property float b\nend_header\n"},
    };
    for (const Case& c : cases) {
        const std::string path = (Folder() / "out.ply").string();
        PlyFileWriter writer(path, 3, {"a", "b"}, c.comment);
        writer.Write({1.0f, -2.5f});
        // An empty append must add nothing. The next one holds two records at once, so calls need
        // not match records: 2 + 0 + 4 floats make three vertices of two properties.
        writer.Write({});
        writer.Write({3.0f, 4.0f, 0.125f, -0.0f});
        // Close comes before ReadBack, since buffered bytes may not be on disk until then.
        ASSERT_TRUE(writer.Close()) << c.comment;
        EXPECT_EQ(ReadBack(path), c.expectedHeader + Bytes({1.0f, -2.5f, 3.0f, 4.0f, 0.125f, -0.0f})) << c.comment;
    }
}

TEST_F(PlyFileWriterTest, SplatPropertiesAreTheTrainingToolsOrder) {
    struct Case {
        int shCount;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"x", "y", "z", "nx", "ny", "nz", "f_dc_0", "f_dc_1", "f_dc_2", "opacity", "scale_0", "scale_1", "scale_2",
             "rot_0", "rot_1", "rot_2", "rot_3"}},
        {3, {"x", "y", "z", "nx", "ny", "nz", "f_dc_0", "f_dc_1", "f_dc_2", "f_rest_0", "f_rest_1", "f_rest_2",
             "opacity", "scale_0", "scale_1", "scale_2", "rot_0", "rot_1", "rot_2", "rot_3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlyFileWriter::SplatProperties(c.shCount), c.expected) << c.shCount;
    // 17 fixed properties and 45 SH make 62. The SH block takes indices 9 to 53, which moves
    // opacity to 54.
    const std::vector<std::string> full = PlyFileWriter::SplatProperties(45);
    ASSERT_EQ(full.size(), 62u);
    EXPECT_EQ(full[9], "f_rest_0");
    EXPECT_EQ(full[53], "f_rest_44");
    EXPECT_EQ(full[54], "opacity");
}

TEST_F(PlyFileWriterTest, CloseTellsAFileThatCouldNotBeWritten) {
    // The parent folder does not exist. Neither the constructor nor Write throws here, so the
    // result of Close is what tells the caller.
    PlyFileWriter writer((Folder() / "missing" / "out.ply").string(), 1, {"a"});
    writer.Write({1.0f});
    EXPECT_FALSE(writer.Close());
}
