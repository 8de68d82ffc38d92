#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

struct zip;

namespace Engine {

// An archive that cannot be opened or read, or an entry that cannot be extracted.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ZipEntry {
    uint64_t index;       // position in the archive's central directory
    std::string fullName; // path inside the archive, UTF-8
    uint64_t length;      // uncompressed size as the archive declares it
};

// A ZIP archive opened for reading (libzip). Move-only; closed when it goes away, on every
// path.
class ZipArchive {
public:
    // Throws ZipError naming the path and libzip's reason.
    explicit ZipArchive(const std::string& path);
    ~ZipArchive();
    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // In archive order.
    const std::vector<ZipEntry>& Entries() const { return m_entries; }

    // Writes the entry's uncompressed bytes to path, replacing any file there. Throws
    // ZipError when the entry is larger than maxBytes (declared or as it decompresses;
    // the output may then hold a part), when its data is corrupt or when the output
    // cannot be written.
    void ExtractToFile(const ZipEntry& entry, const std::string& path,
                       uint64_t maxBytes = std::numeric_limits<uint64_t>::max()) const;

private:
    void Close() noexcept;

    std::string m_path;
    zip* m_archive = nullptr;
    std::vector<ZipEntry> m_entries;
};

} // namespace Engine
