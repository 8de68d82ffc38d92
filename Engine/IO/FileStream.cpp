#include "Engine/IO/FileStream.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "Engine/Core/Errors.h"

namespace Engine {

namespace {
[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error) {
    throw FileError(std::string("FileStream: ") + what + " '" + path + "': " + std::strerror(error));
}
} // namespace

void FileStream::AlignedFree::operator()(unsigned char* p) const noexcept { std::free(p); }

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
    // Read-ahead for files not yet in the page cache.
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Page-aligned: the kernel's copy into a buffer off a cache line runs several times
    // slower on some processors.
    const uint64_t pages = (m_length + k_BufferAlignment - 1) / k_BufferAlignment;
    m_bufferSize = pages == 0 ? k_BufferAlignment
                   : pages * k_BufferAlignment < k_BufferSize ? static_cast<size_t>(pages * k_BufferAlignment)
                                                              : k_BufferSize;
    m_buffer.reset(static_cast<unsigned char*>(std::aligned_alloc(k_BufferAlignment, m_bufferSize)));
    if (!m_buffer) {
        Close();
        throw std::bad_alloc();
    }
    m_next = m_end = m_buffer.get();
}

FileStream::~FileStream() { Close(); }

FileStream::FileStream(FileStream&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_length(other.m_length),
      m_filePosition(other.m_filePosition), m_buffer(std::move(other.m_buffer)), m_bufferSize(other.m_bufferSize),
      m_next(other.m_next),
      m_end(other.m_end) {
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
        m_bufferSize = other.m_bufferSize;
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

bool FileStream::Refill() {
    if (m_filePosition >= m_length)
        return false;
    const uint64_t left = m_length - m_filePosition;
    const size_t want = left < m_bufferSize ? static_cast<size_t>(left) : m_bufferSize;
    ssize_t got;
    do {
        got = ::read(m_fd, m_buffer.get(), want);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        ThrowFileError("cannot read", m_path, errno);
    if (got == 0)
        return false; // shortened since it was opened: the stream ends here
    m_filePosition += static_cast<uint64_t>(got);
    m_next = m_buffer.get();
    m_end = m_next + got;
    return true;
}

size_t FileStream::ReadSlow(unsigned char* destination, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (m_next == m_end && !Refill())
            break;
        const size_t buffered = static_cast<size_t>(m_end - m_next);
        const size_t take = buffered < count - done ? buffered : count - done;
        std::memcpy(destination + done, m_next, take);
        m_next += take;
        done += take;
    }
    return done;
}

} // namespace Engine
