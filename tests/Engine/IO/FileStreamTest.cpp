#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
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
        // m_bytes is replaced on each call, so a test that writes a second file has to copy the
        // first one's bytes before.
        m_bytes.resize(length);
        for (size_t k = 0; k < length; ++k)
            m_bytes[k] = static_cast<char>((k * 2654435761u) >> 13);
        const std::string path = (m_folder / name).string();
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is returned.
        std::ofstream(path, std::ios::binary).write(m_bytes.data(), static_cast<std::streamsize>(length));
        return path;
    }

    TestFolder m_folder;
    std::string m_bytes;
};

// `got` followed by what the stream gives from where it is to its end, read `chunkSize` at a time.
std::string ReadToEnd(FileStream& stream, std::string got, size_t chunkSize) {
    std::vector<char> chunk(chunkSize);
    for (size_t read; (read = stream.Read(chunk.data(), chunk.size())) > 0;)
        got.append(chunk.data(), read);
    return got;
}

} // namespace

TEST_F(FileStreamTest, ReadsAcrossWindowsGiveTheFileBytesInOrder) {
    // Requests of odd sizes straddle each window boundary at a different offset; one
    // request larger than a window spans two boundaries.
    const size_t w = FileStream::k_WindowSize;
    const size_t length = 3 * w + 1001;
    FileStream stream(Write("windows.bin", length));
    EXPECT_EQ(stream.Length(), length);
    std::string got;
    // The 0 must return nothing and leave the position alone, and 2 * w + 5 is the request larger
    // than a window.
    const size_t sizes[] = {248, 1, 4093, 0, 2 * w + 5, 77};
    std::vector<char> chunk(2 * w + 5);
    for (size_t n = 0; got.size() < length; ++n) {
        const size_t size = sizes[n % std::size(sizes)];
        // Now and then a single byte is taken before the block, to show that ReadByte and Read
        // share one position. -1 marks the end, so a byte of 0xFF has to arrive as 255 to be told
        // apart from it.
        if (n % 7 == 3) {
            const int byte = stream.ReadByte();
            ASSERT_NE(byte, -1) << got.size();
            got.push_back(static_cast<char>(byte));
        }
        const size_t read = stream.Read(chunk.data(), size);
        // A read may come back short only when the file ends, not because a window does.
        ASSERT_EQ(read, std::min(size, length - got.size())) << got.size();
        got.append(chunk.data(), read);
        ASSERT_EQ(stream.Position(), got.size());
    }
    EXPECT_EQ(got, m_bytes);
    EXPECT_EQ(stream.Read(chunk.data(), 10), 0u);
    EXPECT_EQ(stream.ReadByte(), -1);
}

TEST_F(FileStreamTest, ShortAndEmptyFilesEndWithTheirBytes) {
    // The last length ends exactly at a window's edge, where the end of the file is noticed only
    // by trying to read more.
    for (size_t length : {size_t(0), size_t(1), FileStream::k_WindowSize}) {
        FileStream stream(Write("short.bin", length));
        std::vector<char> chunk(length + 10);
        EXPECT_EQ(stream.Read(chunk.data(), chunk.size()), length);
        EXPECT_EQ(std::string(chunk.data(), length), m_bytes) << length;
        EXPECT_EQ(stream.ReadByte(), -1) << length;
    }
}

// The file has w + 10 bytes: 5 are read before the first move, w after it, and the last 5 after
// the second, though 100 are asked for. Both moves happen with a window partly used, so its
// remaining bytes and the position must move along.
TEST_F(FileStreamTest, AMovedStreamKeepsReadingWhereItWas) {
    FileStream first(Write("moved.bin", FileStream::k_WindowSize + 10));
    const std::string bytes = m_bytes;
    std::vector<char> chunk(FileStream::k_WindowSize);
    ASSERT_EQ(first.Read(chunk.data(), 5), 5u);
    FileStream second(std::move(first));
    ASSERT_EQ(second.Read(chunk.data(), chunk.size()), chunk.size());
    EXPECT_EQ(std::string(chunk.data(), chunk.size()), bytes.substr(5, chunk.size()));
    // third already has a file open, so the assignment has to replace an existing stream.
    FileStream third(Write("other.bin", 3));
    third = std::move(second);
    EXPECT_EQ(third.Read(chunk.data(), 100), 5u);
    EXPECT_EQ(std::string(chunk.data(), 5), bytes.substr(FileStream::k_WindowSize + 5));
}

TEST_F(FileStreamTest, AFileCutShortWhileReadEndsTheStreamNotTheProcess) {
    // Another writer cuts the file once 100 bytes of the first window are read; a mapping
    // touched past the new end would raise SIGBUS.
    const size_t w = FileStream::k_WindowSize;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t ahead = 16 * page;
    struct Case {
        const char* what;
        size_t cut;
        size_t ends; // where the stream ends
    };
    const Case cases[] = {
        {"in a later window", w + ahead + 10, w + ahead + 10},
        {"at the end of the window", w, w},
        {"behind the position", 10, 100},
        {"ahead in the window, at a page", ahead, ahead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("shrinking.bin", w + 2 * ahead);
        FileStream stream(path);
        std::string got(100, '\0');
        ASSERT_EQ(stream.Read(got.data(), 100), 100u);
        ASSERT_EQ(::truncate(path.c_str(), off_t(c.cut)), 0);
        got = ReadToEnd(stream, std::move(got), 4093);
        EXPECT_TRUE(got == m_bytes.substr(0, c.ends)) << got.size() << " bytes";
        EXPECT_EQ(stream.ReadByte(), -1);
        EXPECT_EQ(stream.Position(), c.ends);
        EXPECT_EQ(stream.Length(), w + 2 * ahead) << "the length it had when opened";
    }

    // Cut inside a page ahead: that page's tail reads as zeros until the next page shows
    // the cut, and the stream ends there.
    const size_t cut = ahead + 10;
    const std::string path = Write("shrinking.bin", w + 2 * ahead);
    FileStream stream(path);
    std::string got(100, '\0');
    ASSERT_EQ(stream.Read(got.data(), 100), 100u);
    ASSERT_EQ(::truncate(path.c_str(), off_t(cut)), 0);
    got = ReadToEnd(stream, std::move(got), 100);
    ASSERT_GE(got.size(), cut);
    EXPECT_LE(got.size(), ahead + page);
    EXPECT_TRUE(got.substr(0, cut) == m_bytes.substr(0, cut));
    EXPECT_EQ(got.find_first_not_of('\0', cut), std::string::npos);
    EXPECT_EQ(stream.ReadByte(), -1);
}

TEST_F(FileStreamTest, StreamsCutOnSeveralThreadsAtOnceEachEndAtTheirOwnCut) {
    // Every stream's window is watched at the same time, and a cut shows in its own only.
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    Write("pattern.bin", 64 * page);
    const std::string pattern = m_bytes;
    constexpr int kStreams = 4;
    const auto cut = [&](int t) { return size_t(8 + 8 * t) * page; };
    std::vector<FileStream> streams;
    std::vector<std::string> got(kStreams, std::string(100, '\0'));
    for (int t = 0; t < kStreams; ++t) {
        const std::string path = (m_folder / ("shrinking-" + std::to_string(t) + ".bin")).string();
        std::ofstream(path, std::ios::binary).write(pattern.data(), std::streamsize(pattern.size()));
        streams.emplace_back(path);
        ASSERT_EQ(streams.back().Read(got[t].data(), 100), 100u);
    }
    for (int t = 0; t < kStreams; ++t)
        ASSERT_EQ(::truncate((m_folder / ("shrinking-" + std::to_string(t) + ".bin")).c_str(), off_t(cut(t))), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kStreams; ++t)
        threads.emplace_back([&, t] { got[t] = ReadToEnd(streams[t], std::move(got[t]), 1000); });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kStreams; ++t) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(got[t] == pattern.substr(0, cut(t))) << got[t].size() << " bytes";
    }
}

TEST_F(FileStreamTest, ABusErrorOutsideTheStreamsWindowsStillEndsTheProcess) {
    // The handler that keeps a cut window readable must not swallow anyone else's SIGBUS:
    // neither a fault in another mapping nor a signal sent to the process.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    const std::string path = Write("watched.bin", 3 * 4096);
    const std::string other = Write("other.bin", 3 * 4096);
    const auto faultInAnotherMapping = [](int fd) {
        void* mapped = ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0);
        if (fd < 0 || mapped == MAP_FAILED || ::ftruncate(fd, 0) != 0)
            std::_Exit(1);
        std::_Exit(static_cast<volatile const char*>(mapped)[2 * 4096]);
    };
    const auto sentSignal = [](int) {
        std::raise(SIGBUS);
        std::_Exit(0);
    };
    const std::pair<const char*, std::function<void(int)>> cases[] = {
        {"a fault in another mapping", faultInAnotherMapping},
        {"a signal sent", sentSignal},
    };
    for (const auto& [what, busError] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EXIT(
            {
                FileStream stream(path);
                char byte = 0;
                stream.Read(&byte, 1); // a window watched
                const int otherFd = ::open(other.c_str(), O_RDWR);
                // The child runs the test again in a folder of its own that it never gets to
                // remove: it goes now, the open files staying readable.
                std::error_code ignored;
                fs::remove_all(m_folder.Path(), ignored);
                busError(otherFd);
            },
            // SIGBUS, or SIGABRT from a sanitizer's handler, which is the one chained to then.
            [](int status) { return WIFSIGNALED(status) && (WTERMSIG(status) == SIGBUS || WTERMSIG(status) == SIGABRT); },
            "");
    }
}

TEST_F(FileStreamTest, MissingFilesAndFoldersAreFileErrors) {
    EXPECT_THROW(FileStream((m_folder / "absent").string()), Engine::FileError);
    EXPECT_THROW(FileStream(m_folder.Path().string()), Engine::FileError);
}
