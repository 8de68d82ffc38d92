#include "Engine/IO/FileStream.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Engine/Core/Errors.h"

namespace Engine {

namespace {
[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error) {
    throw FileError(std::string("FileStream: ") + what + " '" + path + "': " + std::strerror(error));
}
} // namespace

FileStream::FileStream(const std::string& path) : m_path(path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        ThrowFileError("cannot open", path, errno);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        const int error = errno;
        Close();
        ThrowFileError("cannot read the size of", path, error);
    }
    if (S_ISDIR(info.st_mode)) {
        Close();
        ThrowFileError("cannot open", path, EISDIR);
    }
    m_length = static_cast<uint64_t>(info.st_size);
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Page-aligned: the kernel's copy into a buffer that is not aligned to a cache line
    // runs several times slower on some processors.
    m_buffer.reset(static_cast<unsigned char*>(std::aligned_alloc(k_BufferAlignment, k_BufferSize)));
    if (!m_buffer) {
        Close();
        throw std::bad_alloc();
    }
    m_next = m_end = m_buffer.get();
}

void FileStream::AlignedFree::operator()(unsigned char* p) const noexcept { std::free(p); }

FileStream::~FileStream() { Close(); }

FileStream::FileStream(FileStream&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_length(other.m_length),
      m_filePosition(other.m_filePosition), m_buffer(std::move(other.m_buffer)),
      m_next(other.m_next), m_end(other.m_end) {
    other.m_fd = -1;
    other.m_next = other.m_end = nullptr;
}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
    if (this != &other) {
        Close();
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        m_length = other.m_length;
        m_filePosition = other.m_filePosition;
        m_buffer = std::move(other.m_buffer);
        m_next = other.m_next;
        m_end = other.m_end;
        other.m_fd = -1;
        other.m_next = other.m_end = nullptr;
    }
    return *this;
}

void FileStream::Close() noexcept {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

size_t FileStream::ReadFile(unsigned char* destination, size_t count) {
    for (;;) {
        const ssize_t got = ::read(m_fd, destination, count);
        if (got >= 0) {
            m_filePosition += static_cast<uint64_t>(got);
            return static_cast<size_t>(got);
        }
        if (errno != EINTR)
            ThrowFileError("cannot read", m_path, errno);
    }
}

bool FileStream::Refill() {
    const size_t got = ReadFile(m_buffer.get(), k_BufferSize);
    m_next = m_buffer.get();
    m_end = m_next + got;
    return got > 0;
}

size_t FileStream::ReadSlow(unsigned char* destination, size_t count) {
    size_t done = 0;
    while (done < count) {
        size_t buffered = static_cast<size_t>(m_end - m_next);
        if (buffered == 0) {
            // Large requests bypass the buffer.
            if (count - done >= k_BufferSize) {
                const size_t got = ReadFile(destination + done, count - done);
                if (got == 0)
                    break;
                done += got;
                continue;
            }
            if (!Refill())
                break;
            buffered = static_cast<size_t>(m_end - m_next);
        }
        const size_t take = buffered < count - done ? buffered : count - done;
        std::memcpy(destination + done, m_next, take);
        m_next += take;
        done += take;
    }
    return done;
}

} // namespace Engine
