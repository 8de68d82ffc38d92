#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/IO/FileStream.h"
#include "Runtime/Assets/PlyHeaderInfo.h"
#include "Runtime/Assets/PlyRecord.h"

namespace Orvex {

// The file side of loading a splat PLY file: the size check, the header and the records,
// read one request per vertex into one reused buffer. The file is closed with the reader.
class PlyVertexReader {
public:
    // Largest file length accepted, exclusive: 2 GiB.
    static constexpr uint64_t k_MaxFileLength = uint64_t(1) << 31;

    // Opens the file, refuses one of 2 GiB or more, then parses the header.
    explicit PlyVertexReader(const std::string& plyPath);

    const PlyHeaderInfo& Header() const { return m_header; }
    uint64_t RecordSize() const { return m_recordSize; }

    // Fails with the end-of-file error the reading would reach when the bytes after the
    // header cannot hold every record, so that no array is sized from a count the file
    // does not back.
    void CheckRecordsFit() const;

    // Reads the record of vertex `vertex`; throws EndOfFileError when the file ends inside it.
    PlyRecord ReadRecord(uint32_t vertex) {
        const size_t got = m_stream.Read(m_record.get(), m_recordSize);
        if (got != m_recordSize)
            ThrowEndOfFile(got, vertex);
        return PlyRecord(m_record.get(), m_header.PropertyCount);
    }

private:
    [[noreturn]] static void ThrowEndOfFile(uint64_t got, uint64_t vertex);
    static Engine::FileStream OpenChecked(const std::string& plyPath);

    Engine::FileStream m_stream;
    PlyHeaderInfo m_header;
    size_t m_recordSize;
    std::unique_ptr<float[]> m_record;
};

} // namespace Orvex
