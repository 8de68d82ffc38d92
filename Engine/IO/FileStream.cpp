/*
 * Streams a file from front to back through one mapped window at a time. Reads take bytes from
 * between m_next and m_end; once those meet, Refill drops the window and maps the following one
 * from m_filePosition, which stands just past the mapped bytes. After a copy the guard is asked
 * whether the window was cut under it, and if so EndAtCut trims the count and ends the stream for
 * good.
 */
#include "Engine/IO/FileStream.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Engine/Core/Errors.h"

namespace Engine {

namespace {
[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error) {
    throw FileError(std::string("FileStream: ") + what + " '" + path + "': " + std::strerror(error));
}
} // namespace

FileStream::FileStream(const std::string& path) : m_path(path), m_guard(std::make_unique<MappedWindowGuard>()) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        ThrowFileError("cannot open", path, errno);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here;
        // errno is saved first because close may change it.
        const int error = errno;
        Close();
        ThrowFileError("cannot read the size of", path, error);
    }
    // Opening a folder read-only succeeds, so it is turned away here.
    if (S_ISDIR(info.st_mode)) {
        Close();
        ThrowFileError("cannot open", path, EISDIR);
    }
    m_length = static_cast<uint64_t>(info.st_size);
    // Read-ahead for files not yet in the page cache.
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

FileStream::~FileStream() {
    Unmap();
    Close();
}

FileStream::FileStream(FileStream&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_length(other.m_length),
      m_filePosition(other.m_filePosition), m_ended(other.m_ended), m_guard(std::move(other.m_guard)),
      m_window(other.m_window), m_windowLength(other.m_windowLength), m_next(other.m_next), m_end(other.m_end) {
    // The mapping keeps its address and its guard, so the copied pointers stay valid; clearing
    // these keeps the source's destructor from releasing what now belongs here.
    other.m_fd = -1;
    other.m_window = nullptr;
    other.m_next = other.m_end = nullptr;
}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
    if (this != &other) {
        // Must come before m_guard is replaced: the old window is watched by the old guard.
        Unmap();
        Close();
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        m_length = other.m_length;
        m_filePosition = other.m_filePosition;
        m_ended = other.m_ended;
        m_guard = std::move(other.m_guard);
        m_window = other.m_window;
        m_windowLength = other.m_windowLength;
        m_next = other.m_next;
        m_end = other.m_end;
        other.m_fd = -1;
        other.m_window = nullptr;
        other.m_next = other.m_end = nullptr;
    }
    return *this;
}

void FileStream::Unmap() noexcept {
    if (m_window) {
        // Watching ends before the unmapping: another mapping could reuse these addresses, and the
        // handler would put zero pages over it.
        m_guard->Stop();
        ::munmap(m_window, m_windowLength);
    }
    m_window = nullptr;
    m_next = m_end = nullptr;
}

void FileStream::Close() noexcept {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FileStream::Refill() {
    Unmap();
    if (m_ended || m_filePosition >= m_length)
        return false;
    // Only what the file holds now: a file cut short between windows ends here.
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        ThrowFileError("cannot read the size of", m_path, errno);
    const uint64_t end = std::min(m_length, static_cast<uint64_t>(info.st_size));
    if (m_filePosition >= end) {
        m_ended = true;
        return false;
    }
    // Windows start at multiples of k_WindowSize, as mmap requires page-aligned offsets.
    const uint64_t left = end - m_filePosition;
    // A 20 MiB file gives windows of 8, 8 and 4 MiB.
    const size_t length = left < k_WindowSize ? static_cast<size_t>(left) : k_WindowSize;
    // Populated at once: one call maps the whole window instead of a fault per few pages.
    void* window = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, m_fd,
                          static_cast<off_t>(m_filePosition));
    if (window == MAP_FAILED)
        ThrowFileError("cannot read", m_path, errno);
    m_window = static_cast<unsigned char*>(window);
    m_windowLength = length;
    m_guard->Watch(m_window, length);
    m_filePosition += length;
    m_next = m_window;
    m_end = m_window + length;
    return true;
}

// Runs after m_next has moved past the taken bytes, and works out its offsets before Unmap clears
// the pointers and the cut mark. With 4096-byte pages, a read of bytes 7600 to 8599 in a file cut
// to 8000 faults at 8192; the file size lowers the end to 8000, so 400 bytes count and the
// position becomes 8000.
size_t FileStream::EndAtCut(size_t taken) {
    const uint64_t windowStart = m_filePosition - m_windowLength;
    const uint64_t start = Position() - taken;
    // The zeros start at the faulting page; the file may end before it, inside the page
    // before, whose tail reads as zeros without a fault.
    uint64_t end = windowStart + static_cast<uint64_t>(m_guard->CutAt() - m_window);
    struct stat info {};
    if (::fstat(m_fd, &info) == 0)
        end = std::min(end, static_cast<uint64_t>(info.st_size));
    const size_t obtained = end > start ? static_cast<size_t>(std::min<uint64_t>(taken, end - start)) : 0;
    Unmap();
    m_filePosition = start + obtained;
    m_ended = true;
    return obtained;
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
        // Pieces copied before this one count whole; done does not include this one yet, as
        // EndAtCut may trim it.
        if (m_guard->CutAt()) [[unlikely]]
            return done + EndAtCut(take);
        done += take;
    }
    return done;
}

} // namespace Engine
