/*
 * Lists a ZIP archive's entries when it is opened and later unpacks single entries to disk through
 * libzip. The constructor fills m_entries in index order, and ExtractToFile uses an entry's index
 * both to look it up there and to open its data. Bytes then go from zip_fread through a buffer to
 * WriteAll, with the size limit checked on the way. The small closer types release the open
 * handles when an exception cuts this short.
 */
#include "Engine/IO/ZipArchive.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <zip.h>

namespace Engine {

namespace {
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Closes the output file when an exception leaves ExtractToFile; an fd of -1 means there is
// nothing to close.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

void WriteAll(int fd, const char* data, size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            const int error = errno;
            throw ZipError("ZipArchive::ExtractToFile(): cannot write '" + path + "': " + std::strerror(error));
        }
        // write may take only a part: of 65536 bytes it might accept 40000, and the next pass
        // sends the other 25536.
        data += written;
        size -= size_t(written);
    }
}
} // namespace

ZipArchive::ZipArchive(const std::string& path) : m_path(path) {
    int code = 0;
    m_archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!m_archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ZipError("ZipArchive::ZipArchive(): cannot open '" + path + "': " + reason);
    }
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    m_entries.reserve(size_t(count > 0 ? count : 0));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
            // Copied before Close, since the text belongs to the archive handle. Close is called
            // by hand because a constructor that throws does not get its destructor run.
            const std::string reason = zip_strerror(m_archive);
            Close();
            throw ZipError("ZipArchive::ZipArchive(): cannot read entry " + std::to_string(i) +
                           " of '" + path + "': " + reason);
        }
        // The index equals the position in m_entries; ExtractToFile depends on that.
        m_entries.push_back({zip_uint64_t(i), stat.name, stat.size});
    }
}

ZipArchive::~ZipArchive() { Close(); }

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : m_path(std::move(other.m_path)), m_archive(other.m_archive), m_entries(std::move(other.m_entries)) {
    other.m_archive = nullptr;
}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    if (this != &other) {
        Close();
        m_path = std::move(other.m_path);
        m_archive = other.m_archive;
        m_entries = std::move(other.m_entries);
        other.m_archive = nullptr;
    }
    return *this;
}

void ZipArchive::Close() noexcept {
    if (m_archive)
        zip_discard(m_archive); // read-only: nothing to write back
    m_archive = nullptr;
}

void ZipArchive::ExtractToFile(const ZipEntry& entry, const std::string& path, uint64_t maxBytes) const {
    if (!m_archive)
        throw ZipError("ZipArchive::ExtractToFile(): the archive is closed");
    if (entry.index >= m_entries.size() || m_entries[entry.index].fullName != entry.fullName)
        throw ZipError("ZipArchive::ExtractToFile(): the entry is not in this archive");
    // Tested before the output is opened, so an entry declared too large leaves an existing file
    // at path untouched.
    if (entry.length > maxBytes)
        throw ZipError("ZipArchive::ExtractToFile(): entry '" + entry.fullName + "' is larger than " +
                       std::to_string(maxBytes) + " bytes");

    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_archive, entry.index, 0));
    if (!file)
        throw ZipError("ZipArchive::ExtractToFile(): cannot open entry '" + entry.fullName +
                       "': " + zip_strerror(m_archive));

    FdCloser out{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) {
        const int error = errno;
        throw ZipError("ZipArchive::ExtractToFile(): cannot create '" + path + "': " + std::strerror(error));
    }

    std::vector<char> buffer(size_t(1) << 16);
    uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0)
            throw ZipError("ZipArchive::ExtractToFile(): cannot read entry '" + entry.fullName +
                           "': " + zip_file_strerror(file.get()));
        if (got == 0)
            break;
        // Declared sizes can lie; count what actually comes out.
        if (uint64_t(got) > maxBytes - total)
            throw ZipError("ZipArchive::ExtractToFile(): entry '" + entry.fullName + "' is larger than " +
                           std::to_string(maxBytes) + " bytes");
        // total stays within maxBytes, so the subtraction above cannot wrap, whereas a sum could
        // near the default limit. With maxBytes 100000, a first chunk of 65536 leaves 34464, so a
        // second of 40000 is refused before it is written.
        total += uint64_t(got);
        WriteAll(out.fd, buffer.data(), size_t(got), path);
    }
    // Closed by hand because close can report a delayed write error that the destructor would
    // lose. The fd is cleared first so that FdCloser does not close it a second time.
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        throw ZipError("ZipArchive::ExtractToFile(): cannot write '" + path + "': " + std::strerror(error));
    }
}

} // namespace Engine
