#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Engine {

// Read-only file stream that maps the file one window at a time. Mapping instead of read(2)
// saves the copy out of the page cache; a window at a time keeps the resident file pages
// to k_WindowSize. Move-only; the file is closed when the stream goes away, on every path.
// A file cut short while it is read ends the process with SIGBUS, as any mapping does.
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

    uint64_t Length() const { return m_length; }
    uint64_t Position() const { return m_filePosition - static_cast<uint64_t>(m_end - m_next); }

    // The next byte, or -1 at the end of the stream.
    int ReadByte() {
        if (m_next == m_end && !Refill())
            return -1;
        return *m_next++;
    }

    // Reads up to count bytes; fewer only at the end of the stream. Gives the bytes obtained.
    size_t Read(void* destination, size_t count) {
        if (static_cast<size_t>(m_end - m_next) >= count) {
            std::memcpy(destination, m_next, count);
            m_next += count;
            return count;
        }
        return ReadSlow(static_cast<unsigned char*>(destination), count);
    }

private:
    // Maps the next window in place of the current one; false at the end of the file.
    bool Refill();
    size_t ReadSlow(unsigned char* destination, size_t count);
    void Unmap() noexcept;
    void Close() noexcept;

    std::string m_path;
    int m_fd = -1;
    uint64_t m_length = 0;
    uint64_t m_filePosition = 0; // of the byte after the mapped ones
    unsigned char* m_window = nullptr;
    size_t m_windowLength = 0;
    const unsigned char* m_next = nullptr;
    const unsigned char* m_end = nullptr;
};

} // namespace Engine
