#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Core/Errors.h"
#include "Engine/IO/FileStream.h"
#include "Support/TestFolder.h"

using Engine::FileStream;
namespace fs = std::filesystem;

namespace {

class FileStreamTest : public ::testing::Test {
protected:
    // A file of `length` bytes, byte k being a hash of k so that shifted reads differ.
    std::string Write(const std::string& name, size_t length) {
        m_bytes.resize(length);
        for (size_t k = 0; k < length; ++k)
            m_bytes[k] = static_cast<char>((k * 2654435761u) >> 13);
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary).write(m_bytes.data(), static_cast<std::streamsize>(length));
        return path;
    }

    TestFolder m_folder;
    std::string m_bytes;
};

} // namespace

TEST_F(FileStreamTest, ReadsAcrossBuffersGiveTheFileBytesInOrder) {
    // Requests of odd sizes straddle each buffer boundary at a different offset; one
    // request larger than a buffer spans two boundaries.
    const size_t w = FileStream::k_BufferSize;
    const size_t length = 3 * w + 1001;
    FileStream stream(Write("windows.bin", length));
    EXPECT_EQ(stream.Length(), length);
    std::string got;
    const size_t sizes[] = {248, 1, 4093, 0, 2 * w + 5, 77};
    std::vector<char> chunk(2 * w + 5);
    for (size_t n = 0; got.size() < length; ++n) {
        const size_t size = sizes[n % std::size(sizes)];
        if (n % 7 == 3) {
            const int byte = stream.ReadByte();
            ASSERT_NE(byte, -1) << got.size();
            got.push_back(static_cast<char>(byte));
        }
        const size_t read = stream.Read(chunk.data(), size);
        ASSERT_EQ(read, std::min(size, length - got.size())) << got.size();
        got.append(chunk.data(), read);
        ASSERT_EQ(stream.Position(), got.size());
    }
    EXPECT_EQ(got, m_bytes);
    EXPECT_EQ(stream.Read(chunk.data(), 10), 0u);
    EXPECT_EQ(stream.ReadByte(), -1);
}

TEST_F(FileStreamTest, ShortAndEmptyFilesEndWithTheirBytes) {
    for (size_t length : {size_t(0), size_t(1), FileStream::k_BufferSize}) {
        FileStream stream(Write("short.bin", length));
        std::vector<char> chunk(length + 10);
        EXPECT_EQ(stream.Read(chunk.data(), chunk.size()), length);
        EXPECT_EQ(std::string(chunk.data(), length), m_bytes) << length;
        EXPECT_EQ(stream.ReadByte(), -1) << length;
    }
}

TEST_F(FileStreamTest, AMovedStreamKeepsReadingWhereItWas) {
    FileStream first(Write("moved.bin", FileStream::k_BufferSize + 10));
    const std::string bytes = m_bytes;
    std::vector<char> chunk(FileStream::k_BufferSize);
    ASSERT_EQ(first.Read(chunk.data(), 5), 5u);
    FileStream second(std::move(first));
    ASSERT_EQ(second.Read(chunk.data(), chunk.size()), chunk.size());
    EXPECT_EQ(std::string(chunk.data(), chunk.size()), bytes.substr(5, chunk.size()));
    FileStream third(Write("other.bin", 3));
    third = std::move(second);
    EXPECT_EQ(third.Read(chunk.data(), 100), 5u);
    EXPECT_EQ(std::string(chunk.data(), 5), bytes.substr(FileStream::k_BufferSize + 5));
}

TEST_F(FileStreamTest, AFileShortenedBetweenBuffersEndsWhereItWasCut) {
    // Cut by another writer once the first buffer is read: the stream gives what is left
    // and then its end, where a mapping of the file would raise SIGBUS.
    const size_t b = FileStream::k_BufferSize;
    const std::string path = Write("shrinking.bin", 3 * b);
    for (const size_t cut : {b + b / 2, b, size_t(10)}) {
        SCOPED_TRACE(cut);
        Write("shrinking.bin", 3 * b);
        FileStream stream(path);
        std::vector<char> chunk(b);
        ASSERT_EQ(stream.Read(chunk.data(), 100), 100u);
        ASSERT_EQ(::truncate(path.c_str(), off_t(cut)), 0);
        EXPECT_EQ(stream.Length(), 3 * b) << "the length it had when opened";
        std::string got(chunk.data(), 100);
        for (size_t read; (read = stream.Read(chunk.data(), 4093)) > 0;)
            got.append(chunk.data(), read);
        EXPECT_EQ(got, m_bytes.substr(0, std::max(cut, b)));
        EXPECT_EQ(stream.ReadByte(), -1);
        EXPECT_EQ(stream.Position(), std::max(cut, b));
    }
}

TEST_F(FileStreamTest, MissingFilesAndFoldersAreFileErrors) {
    EXPECT_THROW(FileStream((m_folder / "absent").string()), Engine::FileError);
    EXPECT_THROW(FileStream(m_folder.Path().string()), Engine::FileError);
}
