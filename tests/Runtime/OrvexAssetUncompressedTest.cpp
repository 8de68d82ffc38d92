/*
 * Loads PLY files written by the tests into an uncompressed asset and checks the stored arrays,
 * the bounds, the progress calls and the exact error messages. Records are built as plain float
 * vectors in property order and written behind a header that names the properties, so a test can
 * make the two disagree on purpose. The failure tests also pin down what a refused load leaves
 * behind: whether the header's counts are set and whether arrays exist. The last two tests read a
 * real capture from the test data folder.
 */
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "Engine/Core/Errors.h"
#include "Engine/IO/FileStream.h"
#include "PlyFixture.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Assets/PlyVertexReader.h"
#include "Runtime/Core/OrvexUtils.h"

using Engine::Vector3;
using Engine::Vector4;
using Orvex::OrvexAssetUncompressed;

namespace {

// Holds raw record values, before the loader's transforms. The defaults therefore load as opacity
// sigmoid(0) = 0.5 and scale exp(0) = 1.
struct Splat {
    Vector3 position;
    Vector3 dc;
    float opacity = 0;
    Vector3 scale;
    Vector4 rotation{1, 0, 0, 0};
};

Splat At(Vector3 position) {
    Splat s;
    s.position = position;
    return s;
}

// One record in SplatProperties(shCount) order; SH member k holds shBase + k.
void AppendRecord(std::vector<float>& records, const Splat& s, int shCount = 0, float shBase = 0) {
    // The three zeros are the normals, which the loader has to step over. Without SH members a
    // record is 9 + 8 = 17 floats, or 68 bytes.
    records.insert(records.end(), {s.position.x, s.position.y, s.position.z, 0, 0, 0, s.dc.x, s.dc.y, s.dc.z});
    for (int k = 0; k < shCount; ++k)
        records.push_back(shBase + static_cast<float>(k));
    records.insert(records.end(), {s.opacity, s.scale.x, s.scale.y, s.scale.z, s.rotation.x, s.rotation.y,
                                   s.rotation.z, s.rotation.w});
}

// GoogleTest builds a new fixture for each test, so `asset` starts empty. Tests that load several
// files and check each result mostly use a local asset, so nothing from an earlier load can
// satisfy a check.
class OrvexAssetUncompressedTest : public PlyFixture {
protected:
    OrvexAssetUncompressed asset;
};

} // namespace

TEST_F(OrvexAssetUncompressedTest, NewAssetIsEmpty) {
    EXPECT_EQ(asset.Compression(), Orvex::CompressionMode::Uncompressed);
    EXPECT_EQ(asset.SplatCount, 0u);
    EXPECT_EQ(asset.SHBands, 0);
    EXPECT_EQ(asset.Bounds, Engine::Bounds());
    EXPECT_TRUE(asset.Positions.empty());
}

TEST_F(OrvexAssetUncompressedTest, StoresEveryAttributeWithItsTransform) {
    // An unknown property before the groups shifts every offset; trailing bytes are not read.
    std::vector<std::string> properties = SplatProperties(9);
    // Each record below starts with a matching 99; a loader with fixed offsets would read it as x.
    properties.insert(properties.begin(), "extra");
    std::vector<float> records;
    records.push_back(99);
    // The rotation (2, 0, 0, 0) has to be normalised to (1, 0, 0, 0). The second record's zero
    // rotation has no direction and must stay zero instead of becoming NaN through a division by
    // zero.
    AppendRecord(records, {{1, 2, 3}, {0.1f, 0.2f, 0.3f}, 0, {0, 0, 0}, {2, 0, 0, 0}}, 9, 100);
    records.push_back(99);
    AppendRecord(records, {{-1, 0, 5}, {-1, -2, -3}, 2, {1, -1, 0.5f}, {0, 0, 0, 0}}, 9, 200);
    asset.LoadFromPly(WriteFile("two.ply", SplatHeader("2", properties), records, "trailing bytes"));

    ASSERT_EQ(asset.SplatCount, 2u);
    EXPECT_EQ(asset.SHBands, 1);
    EXPECT_EQ(asset.Positions[0], Vector3(1, 2, 3));
    EXPECT_EQ(asset.Positions[1], Vector3(-1, 0, 5));
    EXPECT_EQ(asset.Colors[0], Vector4(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_EQ(asset.Colors[1], Vector4(-1, -2, -3, Orvex::OrvexUtils::Sigmoid(2)));
    EXPECT_EQ(asset.Scales[0], Vector3(1, 1, 1));
    EXPECT_EQ(asset.Scales[1], Vector3(std::exp(1.0f), std::exp(-1.0f), std::exp(0.5f)));
    EXPECT_EQ(asset.Rotations[0], Vector4(1, 0, 0, 0));
    EXPECT_EQ(asset.Rotations[1], Vector4(0, 0, 0, 0));
    // Three coefficients per channel: element j holds members j, 3 + j and 6 + j.
    ASSERT_EQ(asset.SHs.size(), 6u);
    // The first record's SH members are 100 to 108 and the second's 200 to 208. Element 4 is 3 +
    // 1, so it is coefficient 1 of the second splat: 201, 204, 207.
    EXPECT_EQ(asset.SHs[0], Vector3(100, 103, 106));
    EXPECT_EQ(asset.SHs[2], Vector3(102, 105, 108));
    EXPECT_EQ(asset.SHs[4], Vector3(201, 204, 207));
    // Bounds takes a centre and half sizes: x from -1 to 1, y from 0 to 2 and z from 3 to 5.
    EXPECT_EQ(asset.Bounds, Engine::Bounds({0, 1, 4}, {1, 1, 1}));
}

TEST_F(OrvexAssetUncompressedTest, SHCoefficientsAreStoredCoefficientMajor) {
    // Element j of splat i holds the record's values at S + j, S + c + j and S + 2c + j.
    for (int count : {9, 24, 45}) {
        const int c = count / 3;
        std::vector<float> records;
        // Steps of 1000 keep the splats apart, since a record has at most 45 members. With 45,
        // splat 2 and coefficient 14 give 2014, 2029 and 2044.
        for (int i = 0; i < 3; ++i)
            AppendRecord(records, {}, count, 1000.0f * static_cast<float>(i));
        OrvexAssetUncompressed loaded;
        loaded.LoadFromPly(WriteFile("sh.ply", SplatHeader("3", SplatProperties(count)), records));
        ASSERT_EQ(loaded.SHs.size(), static_cast<size_t>(3 * c)) << count;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < c; ++j) {
                const float base = 1000.0f * static_cast<float>(i);
                EXPECT_EQ(loaded.SHs[static_cast<size_t>(i * c + j)],
                          Vector3(base + j, base + c + j, base + 2 * c + j))
                    << count << ": splat " << i << " coefficient " << j;
            }
    }
}

TEST_F(OrvexAssetUncompressedTest, SHPropertyCountGivesTheBands) {
    // Bands 1 to n hold (n + 1)^2 - 1 coefficients per channel, so 3, 8 and 15, times three
    // channels.
    const struct { int count; uint8_t bands; size_t perSplat; } cases[] = {{0, 0, 0}, {9, 1, 3}, {24, 2, 8}, {45, 3, 15}};
    for (const auto& c : cases) {
        std::vector<float> records;
        AppendRecord(records, At({1, 1, 1}), c.count);
        AppendRecord(records, At({2, 2, 2}), c.count);
        OrvexAssetUncompressed loaded;
        loaded.LoadFromPly(WriteFile("sh.ply", SplatHeader("2", SplatProperties(c.count)), records));
        EXPECT_EQ(loaded.SHBands, c.bands) << c.count;
        EXPECT_EQ(loaded.SHs.size(), 2 * c.perSplat) << c.count;
        // The second position is right only if the record length includes the SH members.
        EXPECT_EQ(loaded.Positions[1], Vector3(2, 2, 2)) << c.count;
    }
}

TEST_F(OrvexAssetUncompressedTest, RefusesOtherSHPropertyCounts) {
    // The bands are rounded down from the count: 15 / 3 = 5 coefficients lie between 3 and 8 and
    // give 1. A count of 72 is exactly four bands and is refused all the same.
    const struct { int count; uint8_t bands; } cases[] = {{3, 0}, {15, 1}, {48, 3}, {72, 4}};
    for (const auto& c : cases) {
        std::vector<float> records;
        AppendRecord(records, {}, c.count);
        OrvexAssetUncompressed refused;
        EXPECT_EQ(LoadError<Engine::NotSupportedError>(refused, WriteFile("sh.ply", SplatHeader("1", SplatProperties(c.count)), records)),
                  "unexpected SH property count " + std::to_string(c.count));
        // The header's counts stay set; no array was made.
        EXPECT_EQ(refused.SplatCount, 1u);
        EXPECT_EQ(refused.SHBands, c.bands);
        EXPECT_TRUE(refused.Positions.empty());
    }
}

TEST_F(OrvexAssetUncompressedTest, RefusesAHeaderWithoutARequiredProperty) {
    // The first property of each group; the loader finds a group by this name.
    for (const char* missing : {"x", "f_dc_0", "opacity", "scale_0", "rot_0"}) {
        std::vector<std::string> properties = SplatProperties();
        for (std::string& p : properties)
            if (p == missing)
                p = "renamed";
        // The record keeps its 17 floats, so the renamed property is the only reason to refuse the
        // file.
        EXPECT_EQ(LoadError<Engine::NotSupportedError>(asset, WriteFile("missing.ply", SplatHeader("1", properties),
                                                                        std::vector<float>(17))),
                  "missing required properties in PLY header")
            << missing;
    }
}

TEST_F(OrvexAssetUncompressedTest, GroupsOutsideTheRecordAreIndexErrors) {
    // "x" among the last two properties: y and z would lie beyond the record.
    std::vector<std::string> xLate = SplatProperties();
    // Leaves 14 properties, and 16 with the two added below. x is then at index 14, and its group
    // of three would need index 16, one past the end.
    xLate.erase(xLate.begin(), xLate.begin() + 3);
    ASSERT_EQ(xLate[0], "nx");
    xLate.insert(xLate.end(), {"x", "y"});
    // SH properties without "f_rest_0".
    std::vector<std::string> noFirstSh = SplatProperties(9);
    // Index 9 is the first SH property, after position, normals and dc. The nine are still
    // counted, but their start cannot be found.
    noFirstSh[9] = "f_rest_x";
    for (const auto& properties : {xLate, noFirstSh}) {
        OrvexAssetUncompressed loaded;
        const std::string path = WriteFile("late.ply", SplatHeader("1", properties), std::vector<float>(properties.size()));
        EXPECT_THROW(loaded.LoadFromPly(path), Engine::IndexOutOfRangeError);
        // The same failure must also be catchable as the standard exception type.
        EXPECT_THROW(loaded.LoadFromPly(path), std::out_of_range);
    }
}

TEST_F(OrvexAssetUncompressedTest, RecordsCutShortFailBeforeAnyArrayIsMade) {
    // Seven whole records of 17 floats and 5 bytes of the eighth, of ten declared.
    std::vector<float> records(7 * 17, 1.0f);
    const std::string path = WriteFile("short.ply", SplatHeader("10", SplatProperties()), records, "12345");
    EXPECT_EQ(LoadError<Engine::EndOfFileError>(asset, path), "unexpected end of file, got 5 bytes at vertex 7");
    // The count comes from the header and stays set although the records were refused.
    EXPECT_EQ(asset.SplatCount, 10u);
    EXPECT_TRUE(asset.Positions.empty());
}

TEST_F(OrvexAssetUncompressedTest, AHugeVertexCountInATinyFileAllocatesNothing) {
    // 60 bytes of records: none whole of 17 properties, exactly three of 5 properties.
    const std::vector<float> data(15, 0.0f);
    const std::string wide = WriteFile("wide.ply", SplatHeader("4000000000", SplatProperties()), data);
    EXPECT_EQ(LoadError<Engine::EndOfFileError>(asset, wide), "unexpected end of file, got 60 bytes at vertex 0");
    // Fits in 32 unsigned bits but not in a signed int, so the count must not pass through one.
    EXPECT_EQ(asset.SplatCount, 4000000000u);
    EXPECT_TRUE(asset.Positions.empty());

    // These five names are enough for the header check, yet the groups behind scale_0 and rot_0
    // would run past the record. The end-of-file error shows that the file length is checked
    // before any group is read.
    const std::string narrow =
        WriteFile("narrow.ply", SplatHeader("4000000000", {"x", "f_dc_0", "opacity", "scale_0", "rot_0"}), data);
    EXPECT_EQ(LoadError<Engine::EndOfFileError>(asset, narrow), "unexpected end of file, got 0 bytes at vertex 3");
    EXPECT_TRUE(asset.Positions.empty());
}

TEST_F(OrvexAssetUncompressedTest, HeaderWithoutEndReachesTheEndOfTheFile) {
    std::string header = SplatHeader("3", SplatProperties());
    // Takes off the last header line, so the reader meets the end of the file while still looking
    // for it. The error is the one for a file with no record bytes at all.
    header.resize(header.size() - std::string("end_header\n").size());
    EXPECT_EQ(LoadError<Engine::EndOfFileError>(asset, WriteFile("open.ply", header)),
              "unexpected end of file, got 0 bytes at vertex 0");
}

TEST_F(OrvexAssetUncompressedTest, NoVerticesReadNoRecord) {
    int calls = 0;
    asset.LoadFromPly(WriteFile("none.ply", SplatHeader("0", SplatProperties(9))),
                      [&](std::string_view, float) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(asset.SplatCount, 0u);
    // The bands follow from the header's properties, so they are set even with no splat to hold
    // them.
    EXPECT_EQ(asset.SHBands, 1);
    // With no position to enclose, the bounds must stay at their default and not keep the start
    // values of a minimum and maximum search.
    EXPECT_EQ(asset.Bounds, Engine::Bounds());
    EXPECT_EQ(asset.Positions.size(), 0u);
    EXPECT_EQ(asset.SHs.size(), 0u);
}

TEST_F(OrvexAssetUncompressedTest, ProgressIsReportedAfterEachVertex) {
    std::vector<float> records;
    for (int i = 0; i < 4; ++i)
        AppendRecord(records, At({static_cast<float>(i), 0, 0}));
    std::vector<float> progress;
    asset.LoadFromPly(WriteFile("four.ply", SplatHeader("4", SplatProperties()), records),
                      [&](std::string_view info, float value) {
                          EXPECT_EQ(info, "Reading vertices");
                          progress.push_back(value);
                      });
    // The value is the index of the vertex just read divided by the count, 0/4 to 3/4, so it never
    // reaches 1.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
}

TEST_F(OrvexAssetUncompressedTest, CrLfDoesNotChangeTheRecords) {
    std::string crlf;
    // Only the header's line ends grow by a byte. If the start of the data were computed with one
    // byte per line end, every float would be read from the wrong place.
    for (char c : SplatHeader("1", SplatProperties()))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::vector<float> records;
    AppendRecord(records, At({1.5f, -2.5f, 3.5f}));
    asset.LoadFromPly(WriteFile("crlf.ply", crlf, records));
    EXPECT_EQ(asset.Positions[0], Vector3(1.5f, -2.5f, 3.5f));
    EXPECT_EQ(asset.Bounds, Engine::Bounds({1.5f, -2.5f, 3.5f}, {0, 0, 0}));
}

TEST_F(OrvexAssetUncompressedTest, HeadersThatAreNotLittleEndianFloatsAreRefusedNotMisread) {
    std::vector<float> records;
    AppendRecord(records, At({1.5f, -2.5f, 3.5f}));
    std::string bigEndian = SplatHeader("1", SplatProperties());
    // 20 is the length of "binary_little_endian"; the records stay little endian, since the format
    // name alone must cause the refusal.
    bigEndian.replace(bigEndian.find("binary_little_endian"), 20, "binary_big_endian");
    EXPECT_EQ(LoadError<Engine::NotSupportedError>(asset, WriteFile("big.ply", bigEndian, records)),
              "unsupported PLY format 'binary_big_endian', only binary_little_endian is read");
    std::string doubles = SplatHeader("1", SplatProperties());
    doubles.replace(doubles.find("float opacity"), 5, "double");
    EXPECT_EQ(LoadError<Engine::NotSupportedError>(asset, WriteFile("double.ply", doubles, records)),
              "unsupported PLY property type 'double' of property 'opacity', only float is read");
    // Both headers are refused before the vertex count is stored, unlike a wrong SH count, which
    // leaves it set.
    EXPECT_EQ(asset.SplatCount, 0u);
    EXPECT_TRUE(asset.Positions.empty());
}

TEST_F(OrvexAssetUncompressedTest, AFileCutShortWhileItIsReadEndsInTheEndOfFileError) {
    // Records over more than one window of the stream; after the first vertex another writer
    // cuts the file, in a later window or ahead in the first one at a page.
    const size_t record = 17 * sizeof(float);
    // Enough records to fill one window, and 1000 more, so the load has to move on to a second
    // one.
    const uint32_t count = uint32_t(Engine::FileStream::k_WindowSize / record + 1000);
    const std::string header = SplatHeader(std::to_string(count), SplatProperties());
    std::vector<float> records;
    for (uint32_t i = 0; i < count; ++i)
        AppendRecord(records, At({float(i), 0, 0}));
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // The first cut keeps all but the last 500 records plus 5 bytes of the next, which is beyond
    // the first window because 1000 records lie past it. The second ends exactly on a page
    // boundary, where touching a mapped page past the end of a file raises a signal instead of
    // returning an error.
    for (const size_t cut : {header.size() + size_t(count - 500) * record + 5, 16 * page}) {
        SCOPED_TRACE(cut);
        const std::string path = WriteFile("shrinking.ply", header, records);
        bool shortened = false;
        const auto shorten = [&](std::string_view, float) {
            // The callback runs for every vertex; the file is cut at the first call only, when the
            // load has already accepted its full length.
            if (!shortened) {
                shortened = true;
                ASSERT_EQ(::truncate(path.c_str(), off_t(cut)), 0);
            }
        };
        // Whole records that survive. For the first cut this is count - 500, with 5 bytes left
        // over in the message.
        const size_t kept = (cut - header.size()) / record;
        OrvexAssetUncompressed loaded;
        try {
            loaded.LoadFromPly(path, shorten);
            ADD_FAILURE() << "the load ended without an error";
        } catch (const Engine::EndOfFileError& e) {
            EXPECT_EQ(std::string(e.what()), "unexpected end of file, got " +
                                                 std::to_string((cut - header.size()) % record) + " bytes at vertex " +
                                                 std::to_string(kept));
        }
        // The arrays exist here, unlike for a file that was short from the start, because the
        // length was still right when the load began.
        EXPECT_EQ(loaded.Positions[kept - 1], Vector3(float(kept - 1), 0, 0)) << "every whole record before the cut";
    }
}

TEST_F(OrvexAssetUncompressedTest, BoundsGrowAroundEveryPosition) {
    std::vector<float> records;
    for (Vector3 p : {Vector3(1, 2, 3), Vector3(-1, 0, 5), Vector3(3, -2, 4)})
        AppendRecord(records, At(p));
    asset.LoadFromPly(WriteFile("bounds.ply", SplatHeader("3", SplatProperties()), records));
    // The minimum is (-1, -2, 3) and the maximum (3, 2, 5), so the centre is (1, 0, 4) and the
    // half sizes are (2, 2, 1).
    EXPECT_EQ(asset.Bounds, Engine::Bounds({1, 0, 4}, {2, 2, 1}));
}

TEST_F(OrvexAssetUncompressedTest, FilesOf2GiBAndMoreAreRefused) {
    // Sparse files: a header and one record, then zeros up to the length.
    std::vector<float> records;
    AppendRecord(records, At({7, 8, 9}));
    const std::string path = WriteFile("big.ply", SplatHeader("1", SplatProperties()), records);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // 2^31 - 1 bytes, the largest length accepted. The zeros behind the single record are not
    // read, as the header declares one vertex.
    ASSERT_EQ(::ftruncate(fd, (off_t(1) << 31) - 1), 0);
    asset.LoadFromPly(path);
    EXPECT_EQ(asset.Positions[0], Vector3(7, 8, 9));

    // One byte more reaches the limit and has to be refused.
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 31), 0);
    ::close(fd);
    OrvexAssetUncompressed refused;
    EXPECT_EQ(LoadError<Engine::NotSupportedError>(refused, path), "currently files larger than 2GB are not supported");
    // Still zero, so the length is checked before the header's count is stored.
    EXPECT_EQ(refused.SplatCount, 0u);
}

TEST_F(OrvexAssetUncompressedTest, MissingFileIsAFileError) {
    EXPECT_THROW(asset.LoadFromPly((Folder() / "absent.ply").string()), Engine::FileError);
    // On Linux a directory can be opened for reading, so a successful open alone does not show
    // that the path is a file.
    EXPECT_THROW(asset.LoadFromPly(Folder().string()), Engine::FileError);
}

TEST(OrvexAssetUncompressedRealData, LoadsTrain1000) {
    OrvexAssetUncompressed asset;
    asset.LoadFromPly(std::string(ORVEX_TEST_DATA_DIR) + "/train-1000.ply");
    ASSERT_EQ(asset.SplatCount, 1000u);
    EXPECT_EQ(asset.SHBands, 3);
    // 15 coefficients for each of the 1000 splats.
    EXPECT_EQ(asset.SHs.size(), 15000u);
    EXPECT_NEAR(asset.Positions[0].x, 2.09585f, 1e-5f);
    EXPECT_NEAR(asset.Positions[0].y, -0.59983f, 1e-5f);
    EXPECT_NEAR(asset.Positions[0].z, 1.21915f, 1e-5f);
    for (uint32_t i = 0; i < asset.SplatCount; ++i) {
        const Vector4 q = asset.Rotations[i];
        ASSERT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1.0f, 1e-5f) << i;
        // The sigmoid lies strictly between 0 and 1; a raw logit stored by mistake would soon fall
        // outside.
        ASSERT_GT(asset.Colors[i].w, 0.0f);
        ASSERT_LT(asset.Colors[i].w, 1.0f);
        const Vector3 p = asset.Positions[i];
        const Vector3 lo = asset.Bounds.Min(), hi = asset.Bounds.Max();
        ASSERT_TRUE(p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z) << i;
    }
}

TEST(OrvexAssetUncompressedRealData, EveryValueOfTrain1000IsItsFormulaOfTheRecord) {
    // The loader's vector paths against the plain scalar formulas, value for value.
    const std::string path = std::string(ORVEX_TEST_DATA_DIR) + "/train-1000.ply";
    OrvexAssetUncompressed asset;
    asset.LoadFromPly(path);
    // Reads the same file a second time for the raw records, so the expected values do not depend
    // on the asset's arrays.
    Orvex::PlyVertexReader reader(path);
    const Orvex::PlyHeaderInfo& h = reader.Header();
    const int32_t c = h.SHPropertyCount / 3;
    ASSERT_EQ(asset.SHs.size(), size_t(asset.SplatCount) * size_t(c));
    // Compares bits, not values: 0 and -0 count as different, and a result rounded differently in
    // the last place fails.
    const auto same = [](Vector4 a, Vector4 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const auto same3 = [](Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (uint32_t i = 0; i < asset.SplatCount; ++i) {
        const Orvex::PlyRecord f = reader.ReadRecord(i);
        // Offsets are positions in the record counted in floats, and the second argument is the
        // length of the group.
        const float* p = f.Group(h.PositionOffset, 3);
        const float* d = f.Group(h.ColorOffset, 3);
        const float* s = f.Group(h.ScaleOffset, 3);
        const float* r = f.Group(h.RotationOffset, 4);
        const float* sh = f.Group(h.SHOffset, 3 * c);
        // Float addition is not associative, so the order of this sum is part of the expected
        // result: another order can change the last bit and fail the comparison.
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
        ASSERT_TRUE(same3(asset.Positions[i], Vector3(p[0], p[1], p[2]))) << i;
        ASSERT_TRUE(same(asset.Colors[i], Vector4(d[0], d[1], d[2], 1.0f / (1.0f + std::exp(-f.At(h.OpacityOffset)))))) << i;
        ASSERT_TRUE(same3(asset.Scales[i], Vector3(std::exp(s[0]), std::exp(s[1]), std::exp(s[2])))) << i;
        ASSERT_TRUE(same(asset.Rotations[i], Vector4(r[0] / length, r[1] / length, r[2] / length, r[3] / length))) << i;
        for (int32_t j = 0; j < c; ++j)
            ASSERT_TRUE(same3(asset.SHs[size_t(i) * size_t(c) + size_t(j)], Vector3(sh[j], sh[c + j], sh[2 * c + j])))
                << i << " " << j;
    }
}
