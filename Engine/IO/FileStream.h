#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "Engine/IO/MappedWindowGuard.h"

namespace Engine {

// Read-only file stream that maps the file one window at a time. Mapping instead of read(2)
// saves the copy out of the page cache; a window at a time keeps the resident file pages to
// k_WindowSize. A file that another process cuts short while it is read ends the stream
// early (Read gives fewer bytes, ReadByte -1) instead of the process with SIGBUS: each window
// is mapped up to the file's length at that time, and MappedWindowGuard catches a cut under
// a window already mapped. Such a cut inside the page that holds the new end is seen only at
// the next page: the bytes up to there read as zeros. Move-only; the file is closed when the
// stream goes away, on every path.
class FileStream {
public:
    static constexpr size_t k_WindowSize = size_t(8) << 20; // a multiple of every page size

    // Throws FileError naming the path and the system's reason.
    explicit FileStream(const std::string& path);
    ~FileStream();
    FileStream(FileStream&& other) noexcept;
    FileStream& operator=(FileStream&& other) noexcept;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // The length when the stream was opened; the stream never reads past it.
    uint64_t Length() const { return m_length; }
    uint64_t Position() const { return m_filePosition - static_cast<uint64_t>(m_end - m_next); }

    // The next byte, or -1 at the end of the stream.
    int ReadByte() {
        if (m_next == m_end && !Refill())
            return -1;
        const int byte = *m_next++;
        if (m_guard->CutAt()) [[unlikely]]
            return EndAtCut(1) == 1 ? byte : -1;
        return byte;
    }

    // Reads up to count bytes; fewer only at the end of the stream. Gives the bytes obtained.
    size_t Read(void* destination, size_t count) {
        if (static_cast<size_t>(m_end - m_next) >= count) {
            std::memcpy(destination, m_next, count);
            m_next += count;
            if (m_guard->CutAt()) [[unlikely]]
                return EndAtCut(count);
            return count;
        }
        return ReadSlow(static_cast<unsigned char*>(destination), count);
    }

private:
    // Maps the next window in place of the current one; false at the end of the file.
    bool Refill();
    size_t ReadSlow(unsigned char* destination, size_t count);
    // The window was cut under the last `taken` bytes read: ends the stream where the file
    // ends now and gives how many of those bytes lie before that end.
    size_t EndAtCut(size_t taken);
    void Unmap() noexcept;
    void Close() noexcept;

    std::string m_path;
    int m_fd = -1;
    uint64_t m_length = 0;
    uint64_t m_filePosition = 0; // of the byte after the mapped ones
    bool m_ended = false;        // cut short: nothing more is read
    std::unique_ptr<MappedWindowGuard> m_guard;
    unsigned char* m_window = nullptr;
    size_t m_windowLength = 0;
    const unsigned char* m_next = nullptr;
    const unsigned char* m_end = nullptr;
};

} // namespace Engine
