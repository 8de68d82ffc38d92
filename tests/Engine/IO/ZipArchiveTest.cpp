/*
 * Runs ZipArchive against real archives that libzip writes into a test folder. Each test builds
 * its input with MakeZip, opens it, and compares the listed entries or the extracted file with the
 * bytes that went in. Two tests also read a finished archive back as a string, patch bytes in
 * place without moving any offset, and write it out again. Refusals are expected as ZipError, and
 * the message text is checked as well as the type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <zip.h>

#include "Engine/IO/ZipArchive.h"
#include "Support/TestFolder.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
// A file that cannot be opened gives an empty string, just as an empty file does, so only the
// caller's comparison tells them apart.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes can be read back by
// path as soon as this returns.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Member {
    std::string name; // ending in "/": a folder
    std::string bytes;
    bool stored = false; // kept uncompressed, so its bytes stand verbatim in the archive
};

// Writes a real archive with libzip, members in the order given.
void MakeZip(const fs::path& path, const std::vector<Member>& members) {
    // The ASSERT_ macros return from the function they stand in, so this helper has to be void,
    // and a failure here ends the helper but not the test that called it.
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const Member& m : members) {
        if (m.name.ends_with("/")) {
            ASSERT_GE(zip_dir_add(archive, m.name.c_str(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // With a last argument of 0 libzip neither copies nor frees the buffer. It reads it when
        // the archive is closed, so `members` has to stay alive and unchanged until zip_close()
        // below.
        zip_source_t* source = zip_source_buffer(archive, m.bytes.data(), m.bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, m.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        if (m.stored) {
            ASSERT_EQ(zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0), 0);
        }
    }
    // The file is written only here. A failed close leaves `archive` open, which is why its error
    // text can still be read; after a successful one the handle is gone, and the message is not
    // evaluated.
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Fixed seed, so the bytes are the same on each run. The top byte is taken because the low bits of
// such a generator repeat after a few steps; the unsigned multiplication wraps by design.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return bytes;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    TestFolder dir;
};
} // namespace

TEST_F(ZipArchiveTest, ListsEntriesInArchiveOrderWithFullNamesAndSizes) {
    const std::string big = Pattern(200 * 1024);
    MakeZip(dir / "a.zip", {{"__MACOSX/._scene.ply", "mac"},
                            {"empty.ply", ""},
                            {"scenes/", ""},
                            {"scenes/Scene.PLY", big},
                            {"sc\xC3\xA8ne two.ply", "second"}});
    const ZipArchive archive((dir / "a.zip").string());
    const std::vector<ZipEntry>& entries = archive.Entries();
    // Has to stop the test on a mismatch: the loop indexes `expected` by entry number and would
    // run past its end.
    ASSERT_EQ(entries.size(), 5u);
    const std::pair<std::string, uint64_t> expected[] = {{"__MACOSX/._scene.ply", 3},
                                                         {"empty.ply", 0},
                                                         {"scenes/", 0},
                                                         {"scenes/Scene.PLY", big.size()},
                                                         {"sc\xC3\xA8ne two.ply", 6}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].index, i);
        EXPECT_EQ(entries[i].fullName, expected[i].first);
        EXPECT_EQ(entries[i].length, expected[i].second);
    }
}

TEST_F(ZipArchiveTest, ExtractsAnEntryReplacingTheFileThere) {
    const std::string big = Pattern(300 * 1024); // several reads through the inflater
    MakeZip(dir / "a.zip", {{"first.txt", "one"}, {"deep/scene.ply", big}, {"tiny.ply", "xy", true}});
    WriteAll(dir / "out.ply", std::string(400 * 1024, 'z')); // longer than what replaces it
    const ZipArchive archive((dir / "a.zip").string());

    archive.ExtractToFile(archive.Entries()[1], (dir / "out.ply").string());
    EXPECT_EQ(ReadAll(dir / "out.ply"), big);
    // Takes a stored member instead of a deflated one, and puts 2 bytes over 307200, so any tail
    // left behind would show.
    archive.ExtractToFile(archive.Entries()[2], (dir / "out.ply").string());
    EXPECT_EQ(ReadAll(dir / "out.ply"), "xy");
    EXPECT_FALSE(fs::exists(dir / "deep")) << "the entry's own path never takes part in the output";
}

TEST_F(ZipArchiveTest, ExtractionStopsPastTheByteCap) {
    const std::string bytes = Pattern(10000);
    MakeZip(dir / "a.zip", {{"scene.ply", bytes}});
    const ZipArchive archive((dir / "a.zip").string());
    const ZipEntry& entry = archive.Entries()[0];

    // The cap is inclusive: 10000 bytes fail against a cap of 9999 and pass against 10000.
    EXPECT_THROW(archive.ExtractToFile(entry, (dir / "out.ply").string(), bytes.size() - 1), ZipError);
    archive.ExtractToFile(entry, (dir / "out.ply").string(), bytes.size());
    EXPECT_EQ(ReadAll(dir / "out.ply"), bytes);

    // An entry that declares 1 KiB and holds 200 KiB is stopped by what comes out of it.
    MakeZip(dir / "lying.zip", {{"scene.ply", std::string(200 * 1024, '\0')}});
    std::string lying = ReadAll(dir / "lying.zip");
    const size_t local = lying.find("PK\x03\x04"), central = lying.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // The uncompressed size stands 22 bytes into the local header and 24 into the central one.
    // Both are set, so the two agree on 00 04 00 00, little-endian for 1024. The explicit length 4
    // keeps the zero bytes in the string.
    for (const size_t size : {local + 22, central + 24})
        lying.replace(size, 4, std::string("\x00\x04\x00\x00", 4));
    WriteAll(dir / "lying.zip", lying);
    const ZipArchive liar((dir / "lying.zip").string());
    // The declared 1024 is well under the cap of 65536, so a check of the declared size alone
    // would let this entry through.
    ASSERT_EQ(liar.Entries()[0].length, 1024u);
    try {
        liar.ExtractToFile(liar.Entries()[0], (dir / "out.ply").string(), 64 * 1024);
        ADD_FAILURE() << "extracted past the cap";
    } catch (const ZipError& e) {
        EXPECT_EQ(std::string(e.what()), "ZipArchive::ExtractToFile(): entry 'scene.ply' is larger than 65536 bytes");
    }
    // A stopped extraction may leave a partial file, but not one longer than the cap.
    EXPECT_LE(fs::file_size(dir / "out.ply"), 64u * 1024u);
}

TEST_F(ZipArchiveTest, ErrorsNameTheMethodAndTheReason) {
    WriteAll(dir / "not.zip", "PK\x03\x04 but nothing else of an archive");
    const std::string bytes = "0123456789abcdef0123456789abcdef";
    MakeZip(dir / "corrupt.zip", {{"scene.ply", bytes, true}});
    std::string archiveBytes = ReadAll(dir / "corrupt.zip");
    const size_t at = archiveBytes.find(bytes);
    ASSERT_NE(at, std::string::npos);
    // Turns the '5' (0x35) at that place into 0x15. The member is stored, so its text can be found
    // in the archive, and the length stays the same, so the archive still opens.
    archiveBytes[at + 5] ^= 0x20; // the data no longer matches its CRC
    WriteAll(dir / "corrupt.zip", archiveBytes);
    MakeZip(dir / "good.zip", {{"scene.ply", "ply"}});

    // Gives the text of a ZipError, or "no error" when nothing is thrown. Another exception type
    // passes through and fails the test.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const ZipError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // rfind(prefix, 0) can match only at position 0, so a result of 0 means "starts with"; the
    // rest of the message is left open.
    EXPECT_EQ(message([&] { ZipArchive((dir / "missing.zip").string()); })
                  .rfind("ZipArchive::ZipArchive(): cannot open", 0), 0u);
    EXPECT_EQ(message([&] { ZipArchive((dir / "not.zip").string()); })
                  .rfind("ZipArchive::ZipArchive(): cannot open", 0), 0u);

    const ZipArchive corrupt((dir / "corrupt.zip").string());
    EXPECT_EQ(message([&] { corrupt.ExtractToFile(corrupt.Entries()[0], (dir / "out").string()); })
                  .rfind("ZipArchive::ExtractToFile(): cannot read entry 'scene.ply'", 0), 0u);

    const ZipArchive good((dir / "good.zip").string());
    EXPECT_EQ(message([&] { good.ExtractToFile(good.Entries()[0], (dir / "no-such-folder" / "out").string()); })
                  .rfind("ZipArchive::ExtractToFile(): cannot create", 0), 0u);
    // Index 0 and length 3 both match the real entry, and only the name differs, so the index
    // alone must not be enough to accept an entry.
    EXPECT_EQ(message([&] { good.ExtractToFile(ZipEntry{0, "other.ply", 3}, (dir / "out").string()); }),
              "ZipArchive::ExtractToFile(): the entry is not in this archive");
}
