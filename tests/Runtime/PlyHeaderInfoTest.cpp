/*
 * Checks how the PLY header reader splits lines, counts properties, places attribute groups and
 * leaves the stream. Tests write small texts through the fixture's file helper and either call the
 * static line reader directly or go through Parse, which builds a header from a fresh stream.
 * Parse hands back the stream position with the header, so a test can show that bytes after the
 * header stay unread for whoever reads the records next.
 */
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Errors.h"
#include "Engine/IO/FileStream.h"
#include "PlyFixture.h"
#include "Runtime/Assets/PlyHeaderInfo.h"

using Orvex::PlyHeaderInfo;

namespace {
class PlyHeaderInfoTest : public PlyFixture {
protected:
    // Parses the header of a file holding `text`; gives the header and where the stream stopped.
    std::pair<PlyHeaderInfo, uint64_t> Parse(const std::string& text) {
        Engine::FileStream stream(WriteFile("header.ply", text));
        PlyHeaderInfo header(stream);
        // The constructor does all the reading, so the position is only meaningful once the header
        // exists.
        return {header, stream.Position()};
    }
};
} // namespace

TEST_F(PlyHeaderInfoTest, ReadLineSplitsAtLineFeedsAndDropsOneCarriageReturn) {
    // Only the carriage return right before a line feed goes: "b\r" gives "b", "\r\r" gives "\r",
    // and the one inside " \r x" stays. "last" ends at the end of the file and still counts as a
    // line.
    Engine::FileStream stream(WriteFile("lines.txt", "a\nb\r\n\n\r\r\n \r x\nlast"));
    const std::vector<std::string> expected = {"a", "b", "", "\r", " \r x", "last"};
    for (const std::string& line : expected) {
        const std::optional<std::string> got = PlyHeaderInfo::ReadLine(stream);
        ASSERT_TRUE(got.has_value()) << line;
        EXPECT_EQ(*got, line);
    }
    EXPECT_FALSE(PlyHeaderInfo::ReadLine(stream).has_value());
}

TEST_F(PlyHeaderInfoTest, ReadLineTellsAnEmptyLastLineFromTheEnd) {
    Engine::FileStream empty(WriteFile("empty.txt", ""));
    EXPECT_FALSE(PlyHeaderInfo::ReadLine(empty).has_value());

    Engine::FileStream oneEmptyLine(WriteFile("newline.txt", "\n"));
    // A lone line feed closes one empty line, so the first call gives an empty string and only the
    // second gives no value. Loops must test the optional, not the text.
    EXPECT_EQ(PlyHeaderInfo::ReadLine(oneEmptyLine), std::optional<std::string>(""));
    EXPECT_FALSE(PlyHeaderInfo::ReadLine(oneEmptyLine).has_value());
}

TEST_F(PlyHeaderInfoTest, ReadLineReplacesInvalidUtf8) {
    // A stray continuation byte, a truncated three-byte sequence, an encoded surrogate
    // (ill-formed: each byte replaced) and a valid two-byte letter.
    Engine::FileStream stream(WriteFile("utf8.txt", "a\x80" "b\xE2\x82" "c\xED\xA0\x80" "d\xC3\xA9\n"));
    // One replacement for the stray byte, one for the two truncated bytes together, three for the
    // surrogate. The literals are split because a hex escape would otherwise swallow a following
    // letter such as "b" or "c".
    EXPECT_EQ(PlyHeaderInfo::ReadLine(stream),
              std::optional<std::string>("a\uFFFD" "b\uFFFD" "c\uFFFD\uFFFD\uFFFD" "d\u00E9"));
}

TEST_F(PlyHeaderInfoTest, CountsPropertiesAndFindsGroups) {
    const std::string text = SplatHeader("12", SplatProperties(9));
    const auto [header, position] = Parse(text + "records");
    EXPECT_EQ(header.VertexCount, 12u);
    // Offsets count properties, not bytes: position 0-2, three others 3-5, colour 6-8, SH 9-17,
    // opacity 18, scale 19-21 and rotation 22-25 make 26.
    EXPECT_EQ(header.PropertyCount, 26);
    EXPECT_EQ(header.SHPropertyCount, 9);
    EXPECT_EQ(header.PositionOffset, 0);
    EXPECT_EQ(header.ColorOffset, 6);
    EXPECT_EQ(header.SHOffset, 9);
    EXPECT_EQ(header.OpacityOffset, 18);
    EXPECT_EQ(header.ScaleOffset, 19);
    EXPECT_EQ(header.RotationOffset, 22);
    // The stream stops just past the line feed of the end line, before "records".
    EXPECT_EQ(position, text.size());
}

TEST_F(PlyHeaderInfoTest, CrLfHeaderReadsLikeLf) {
    std::string lf = SplatHeader("3", SplatProperties());
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const auto [a, aEnd] = Parse(lf + "x");
    const auto [b, bEnd] = Parse(crlf + "x");
    EXPECT_EQ(b.VertexCount, a.VertexCount);
    EXPECT_EQ(b.PropertyCount, a.PropertyCount);
    EXPECT_EQ(b.RotationOffset, a.RotationOffset);
    EXPECT_EQ(aEnd, lf.size());
    // The dropped carriage returns still count as bytes consumed, so the two end positions differ
    // although the headers agree.
    EXPECT_EQ(bEnd, crlf.size());
}

TEST_F(PlyHeaderInfoTest, LinesThatAreNotExactlyThreeTokensAreIgnored) {
    const std::string text =
        "ply\n"
        "format ascii 1.0\n"              // not tested
        "element vertex 5\n"
        "element vertex 7 \n"             // trailing space: four tokens
        "property float  y\n"             // two spaces: four tokens
        "property uchar red\n"            // counted, 4 bytes like any other
        "property list uchar int vertex_indices\n"
        "element face 2\n"
        "property float x\n"              // counted under any element
        "property\tfloat z\n"             // a tab is no separator
        " property float w\n"
        "end_header \n"                   // not the end
        "comment after\n"
        "end_header\n";
    const auto [header, position] = Parse(text + "records");
    // "element face 2" has three tokens too, but only a vertex element sets the count.
    EXPECT_EQ(header.VertexCount, 5u);
    EXPECT_EQ(header.PropertyCount, 2);
    // "red" takes index 0 and "x" index 1; the ignored lines take no index. A group that was not
    // found keeps -1.
    EXPECT_EQ(header.PositionOffset, 1);
    EXPECT_EQ(header.ColorOffset, -1);
    EXPECT_EQ(header.SHOffset, -1);
    EXPECT_EQ(position, text.size());
}

TEST_F(PlyHeaderInfoTest, LaterLinesReplaceEarlierOnes) {
    const auto [header, position] = Parse(
        "element vertex 5\nproperty float x\nproperty float f_rest_extra\nproperty float x\n"
        "element vertex 9\nend_header\n");
    EXPECT_EQ(header.VertexCount, 9u);
    // The first x is at index 0, the extra one at 1 and the second x at 2, which wins.
    EXPECT_EQ(header.PositionOffset, 2);
    EXPECT_EQ(header.SHPropertyCount, 1); // any "f_rest_" name counts
    EXPECT_EQ(header.SHOffset, -1);
}

TEST_F(PlyHeaderInfoTest, WithoutEndHeaderStopsAtTheEndOfTheFile) {
    // The last line lacks a line feed and its property must still be counted.
    const std::string text = "ply\nelement vertex 2\nproperty float x";
    const auto [header, position] = Parse(text);
    EXPECT_EQ(header.VertexCount, 2u);
    EXPECT_EQ(header.PropertyCount, 1);
    EXPECT_EQ(position, text.size());
}

TEST_F(PlyHeaderInfoTest, VertexCountIsAnUnsigned32BitNumber) {
    EXPECT_EQ(Parse("element vertex 4294967295\nend_header\n").first.VertexCount, 4294967295u);
    EXPECT_EQ(Parse("element vertex 0\nend_header\n").first.VertexCount, 0u);
    // The empty case leaves a trailing space, which still splits into three tokens, the last one
    // empty, so it reaches the number parser instead of being ignored.
    for (const char* bad : {"", "abc", "12x", "-1", "0x10", "1.5"})
        EXPECT_THROW(Parse(std::string("element vertex ") + bad + "\nend_header\n"), Engine::FormatError) << bad;
    // The first value is one past the 32-bit maximum; the second does not fit 64 bits either, and
    // both must give the same error type.
    for (const char* big : {"4294967296", "99999999999999999999"})
        EXPECT_THROW(Parse(std::string("element vertex ") + big + "\nend_header\n"), Engine::OverflowError) << big;
}
