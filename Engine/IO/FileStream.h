#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace Engine {

// Read-only file stream through one reused buffer. The file is read with read(2), not
// mapped: a file that another process shortens while it is read then just ends early
// (Read gives fewer bytes, ReadByte -1), where a mapping would end the process with SIGBUS.
// Move-only; the file is closed when the stream goes away, on every path.
class FileStream {
public:
    // The buffer's size; a shorter file gets one of its own length in whole pages.
    static constexpr size_t k_BufferSize = size_t(1) << 20;
    static constexpr size_t k_BufferAlignment = 4096;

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
    // Reads the next bytes into the buffer; false at the end of the file. Throws FileError
    // when the system fails the read.
    bool Refill();
    size_t ReadSlow(unsigned char* destination, size_t count);
    void Close() noexcept;

    struct AlignedFree {
        void operator()(unsigned char* p) const noexcept;
    };

    std::string m_path;
    int m_fd = -1;
    uint64_t m_length = 0;
    uint64_t m_filePosition = 0; // of the byte after the buffered ones
    std::unique_ptr<unsigned char[], AlignedFree> m_buffer;
    size_t m_bufferSize = 0;
    const unsigned char* m_next = nullptr;
    const unsigned char* m_end = nullptr;
};

} // namespace Engine
