/*
 * Pins how PlyHeaderInfo reads a PLY header: splitting lines, counting properties, finding group
 * offsets, refusing unsupported input and capping lengths. Each test writes its text to a file
 * through PlyFixture and opens it as a FileStream, then either calls ReadLine directly or
 * constructs a header, which consumes the stream. Besides the fields, the tests check the stream
 * position afterwards, since the vertex records start there. Refused headers are compared by exact
 * error text, so rewording a message means changing it here too.
 */
#include <exception>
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
        // The same file name serves every call; WriteFile truncates it, so one test can parse many
        // texts in turn.
        Engine::FileStream stream(WriteFile("header.ply", text));
        PlyHeaderInfo header(stream);
        // The position is read after the constructor has run, so it is the offset of the first
        // byte behind the header.
        return {header, stream.Position()};
    }

    // The parse's error message; "accepted" when it throws none, a test failure when it
    // throws another type.
    template <typename Error>
    std::string ParseError(const std::string& text) {
        try {
            Parse(text);
        } catch (const Error& e) {
            // Handlers are tried in order, so the expected type has to come before std::exception,
            // which would otherwise take any error derived from it.
            return e.what();
        } catch (const std::exception& e) {
            // ADD_FAILURE does not leave the function, so an empty string is returned, which
            // matches none of the expected messages either.
            ADD_FAILURE() << "an error of another type: " << e.what();
            return {};
        }
        return "accepted";
    }
};
} // namespace

TEST_F(PlyHeaderInfoTest, ReadLineSplitsAtLineFeedsAndDropsOneCarriageReturn) {
    Engine::FileStream stream(WriteFile("lines.txt", "a\nb\r\n\n\r\r\n \r x\nlast"));
    // Only the carriage return directly before the line feed goes: "\r\r\n" leaves "\r", and the
    // one inside " \r x" stays. The last line counts without a line feed.
    const std::vector<std::string> expected = {"a", "b", "", "\r", " \r x", "last"};
    for (const std::string& line : expected) {
        const std::optional<std::string> got = PlyHeaderInfo::ReadLine(stream);
        // ASSERT, because dereferencing an empty optional below would be undefined.
        ASSERT_TRUE(got.has_value()) << line;
        EXPECT_EQ(*got, line);
    }
    EXPECT_FALSE(PlyHeaderInfo::ReadLine(stream).has_value());
}

TEST_F(PlyHeaderInfoTest, ReadLineTellsAnEmptyLastLineFromTheEnd) {
    Engine::FileStream empty(WriteFile("empty.txt", ""));
    EXPECT_FALSE(PlyHeaderInfo::ReadLine(empty).has_value());

    // A line feed ends a line rather than starting another, so this file holds one empty line, not
    // two.
    Engine::FileStream oneEmptyLine(WriteFile("newline.txt", "\n"));
    EXPECT_EQ(PlyHeaderInfo::ReadLine(oneEmptyLine), std::optional<std::string>(""));
    EXPECT_FALSE(PlyHeaderInfo::ReadLine(oneEmptyLine).has_value());
}

// The literals are split after the escapes because \x takes every hex digit that follows, and b, c
// and d are hex digits.
TEST_F(PlyHeaderInfoTest, ReadLineReplacesInvalidUtf8) {
    // A stray continuation byte, a truncated three-byte sequence, an encoded surrogate
    // (ill-formed: each byte replaced) and a valid two-byte letter.
    Engine::FileStream stream(WriteFile("utf8.txt", "a\x80" "b\xE2\x82" "c\xED\xA0\x80" "d\xC3\xA9\n"));
    EXPECT_EQ(PlyHeaderInfo::ReadLine(stream),
              std::optional<std::string>("a\uFFFD" "b\uFFFD" "c\uFFFD\uFFFD\uFFFD" "d\u00E9"));
}

TEST_F(PlyHeaderInfoTest, CountsPropertiesAndFindsGroups) {
    // 17 + 9 properties make 26. Offsets count properties, not bytes: six for position and normal,
    // f_dc at 6, f_rest from 9 to 17, then opacity at 18.
    const std::string text = SplatHeader("12", SplatProperties(9));
    const auto [header, position] = Parse(text + "records");
    EXPECT_EQ(header.VertexCount, 12u);
    EXPECT_EQ(header.PropertyCount, 26);
    EXPECT_EQ(header.SHPropertyCount, 9);
    EXPECT_EQ(header.PositionOffset, 0);
    EXPECT_EQ(header.ColorOffset, 6);
    EXPECT_EQ(header.SHOffset, 9);
    EXPECT_EQ(header.OpacityOffset, 18);
    EXPECT_EQ(header.ScaleOffset, 19);
    EXPECT_EQ(header.RotationOffset, 22);
    // The stream must stop right behind the line feed of end_header, without consuming any of the
    // trailing bytes.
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
    // The dropped carriage returns still count in the position; otherwise the records would be
    // read some bytes too early.
    EXPECT_EQ(bEnd, crlf.size());
}

TEST_F(PlyHeaderInfoTest, LinesThatAreNotExactlyThreeTokensAreIgnored) {
    // Each single space separates, so doubled, leading or trailing spaces yield empty tokens and
    // push a line past three.
    const std::string text =
        "ply\n"
        "format binary_little_endian 1.0 extra\n"
        "element vertex 5\n"
        "element vertex 7 \n"             // trailing space: four tokens
        "property float  y\n"             // two spaces: four tokens
        "property float32 red\n"          // the same type under its sized name
        "property list uchar int vertex_indices\n"
        "element face 2\n"
        "property float x\n"              // counted under any element
        "property\tfloat z\n"             // a tab is no separator
        " property float w\n"
        "end_header \n"                   // not the end
        "comment after\n"
        "end_header\n";
    const auto [header, position] = Parse(text + "records");
    EXPECT_EQ(header.VertexCount, 5u);
    // The two are red at index 0 and x at index 1, which puts PositionOffset at 1. Ignored
    // property lines take up no index.
    EXPECT_EQ(header.PropertyCount, 2);
    EXPECT_EQ(header.PositionOffset, 1);
    // -1 marks a group whose first property was not found; 0 is a valid offset.
    EXPECT_EQ(header.ColorOffset, -1);
    EXPECT_EQ(header.SHOffset, -1);
    EXPECT_EQ(position, text.size());
}

TEST_F(PlyHeaderInfoTest, LaterLinesReplaceEarlierOnes) {
    const auto [header, position] = Parse(
        "element vertex 5\nproperty float x\nproperty float f_rest_extra\nproperty float x\n"
        "element vertex 9\nend_header\n");
    EXPECT_EQ(header.VertexCount, 9u);
    // The second x is the third property, index 2.
    EXPECT_EQ(header.PositionOffset, 2);
    EXPECT_EQ(header.SHPropertyCount, 1); // any "f_rest_" name counts
    // The count goes by prefix, but f_rest_extra sets no offset, so a count above 0 does not imply
    // a valid SHOffset.
    EXPECT_EQ(header.SHOffset, -1);
}

TEST_F(PlyHeaderInfoTest, WithoutEndHeaderStopsAtTheEndOfTheFile) {
    // The last line has no line feed and is still parsed; a missing end_header alone is no error.
    const std::string text = "ply\nelement vertex 2\nproperty float x";
    const auto [header, position] = Parse(text);
    EXPECT_EQ(header.VertexCount, 2u);
    EXPECT_EQ(header.PropertyCount, 1);
    EXPECT_EQ(position, text.size());
}

TEST_F(PlyHeaderInfoTest, VertexCountIsAnUnsigned32BitNumber) {
    EXPECT_EQ(Parse("element vertex 4294967295\nend_header\n").first.VertexCount, 4294967295u);
    EXPECT_EQ(Parse("element vertex 0\nend_header\n").first.VertexCount, 0u);
    // A leading plus and trailing white space are accepted. The tab stays inside the third token,
    // whereas a trailing space would add a fourth and the line would be ignored.
    EXPECT_EQ(Parse("element vertex +12\t\nend_header\n").first.VertexCount, 12u);
    // The error type cannot be deduced from the argument, so calls have to spell out operator()
    // with it.
    const auto error = [&]<typename Error>(const std::string& count) {
        return ParseError<Error>("element vertex " + count + "\nend_header\n");
    };
    // With an empty count the line still has three tokens, the last one empty, so it is refused
    // rather than ignored. A trailing letter makes a format error even when the digits alone would
    // overflow.
    for (const char* bad : {"", "abc", "12x", "-1", "0x10", "1.5", "99999999999999999999x"})
        EXPECT_EQ(error.operator()<Engine::FormatError>(bad),
                  "vertex count in PLY header line 'element vertex " + std::string(bad) +
                      "' is not a whole number from 0 to 4294967295");
    // 4294967296 is 2^32, one past the limit; the second number does not fit in 64 bits either.
    for (const char* big : {"4294967296", "99999999999999999999"})
        EXPECT_EQ(error.operator()<Engine::OverflowError>(big),
                  "vertex count in PLY header line 'element vertex " + std::string(big) + "' is larger than 4294967295");
    // A long line is shown cut short, between letters.
    const std::string longCount = "1" + std::string(100, 'x');
    const std::string shown = error.operator()<Engine::FormatError>(longCount);
    // 64 bytes of the line are shown. "element vertex " takes 15 of them, leaving 49 for the
    // count.
    EXPECT_EQ(shown, "vertex count in PLY header line 'element vertex " + longCount.substr(0, 64 - 15) +
                         "...' is not a whole number from 0 to 4294967295");
    const std::string letters = "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                                "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                                "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"; // 30 two-byte letters
    // The limit counts bytes: the line has only 46 characters but 76 bytes, so it is cut. 16 bytes
    // up to the 1 plus 24 letters of two bytes make 64.
    EXPECT_EQ(error.operator()<Engine::FormatError>("1" + letters),
              "vertex count in PLY header line 'element vertex 1" + letters.substr(0, 48) +
                  "...' is not a whole number from 0 to 4294967295");
}

TEST_F(PlyHeaderInfoTest, RefusesWhatItCannotReadAsLittleEndianFloats) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Type names are case-sensitive, and a format line without a name is refused with an empty
    // name in the message.
    const Case cases[] = {
        {"format binary_big_endian 1.0", "unsupported PLY format 'binary_big_endian', only binary_little_endian is read"},
        {"format ascii 1.0", "unsupported PLY format 'ascii', only binary_little_endian is read"},
        {"format", "unsupported PLY format '', only binary_little_endian is read"},
        {"property uchar red", "unsupported PLY property type 'uchar' of property 'red', only float is read"},
        {"property double x", "unsupported PLY property type 'double' of property 'x', only float is read"},
        {"property Float opacity", "unsupported PLY property type 'Float' of property 'opacity', only float is read"},
    };
    for (const Case& c : cases) {
        // The tested line follows valid ones, so even a format line is checked wherever it stands.
        const std::string text = "ply\nelement vertex 1\nproperty float y\n" + std::string(c.line) + "\nend_header\n";
        EXPECT_EQ(ParseError<Engine::NotSupportedError>(text), c.message);
    }
}

TEST_F(PlyHeaderInfoTest, LinesAndHeadersHaveACap) {
    const auto message = [&](const std::string& text) { return ParseError<Engine::NotSupportedError>(text); };
    const size_t line = PlyHeaderInfo::k_MaxLineLength;
    // Its length is subtracted from the padding below, so that the whole line hits the cap
    // exactly.
    const std::string comment = "comment ";
    // The longest line passes, also with the carriage return it does not count.
    const struct {
        const char* what;
        // A std::string keeps its length, so the row of zero bytes is written in full; a C string
        // would end at the first one.
        std::string text;
        const char* message;
    } lines[] = {
        {"longest line", comment + std::string(line - comment.size(), 'c') + "\nend_header\n", "accepted"},
        {"longest line, CRLF", comment + std::string(line - comment.size(), 'c') + "\r\nend_header\r\n", "accepted"},
        {"longest line, CR at the end of the file", std::string(line, 'c') + "\r", "accepted"},
        {"a byte more", std::string(line + 1, 'c') + "\nend_header\n", "PLY header line longer than 64 KiB"},
        {"a byte more, CRLF", std::string(line + 1, 'c') + "\r\nend_header\n", "PLY header line longer than 64 KiB"},
        {"a byte more, CR inside", std::string(line, 'c') + "\rc\nend_header\n", "PLY header line longer than 64 KiB"},
        // A file without a line feed is refused after the cap, not read whole.
        {"no line feed", std::string(4 * line, '\0'), "PLY header line longer than 64 KiB"},
    };
    for (const auto& c : lines) {
        // Many rows expect the same message, so the trace is what tells which one failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(message(c.text), c.message);
    }

    // Short lines up to exactly the header cap pass; one byte more does not.
    const std::string end = "end_header\n";
    std::string header;
    // Each pass adds 1000 bytes: 8 of "comment ", 991 letters and a line feed. It stops when
    // another line and the end line no longer fit.
    while (header.size() + end.size() + 1000 <= PlyHeaderInfo::k_MaxHeaderLength)
        header += comment + std::string(999 - comment.size(), 'h') + "\n";
    // Fills the gap exactly. With a cap of 1048576 the loop stops at 1048000; less 11 for the end
    // line, 565 bytes remain: 564 letters and a line feed.
    header += std::string(PlyHeaderInfo::k_MaxHeaderLength - header.size() - end.size() - 1, 'h') + "\n";
    // Guards the arithmetic above; a header of any other length would not test the limit.
    ASSERT_EQ(header.size() + end.size(), PlyHeaderInfo::k_MaxHeaderLength);
    const auto [fits, position] = Parse(header + end + "records");
    // The bytes behind end_header do not count towards the cap.
    EXPECT_EQ(position, PlyHeaderInfo::k_MaxHeaderLength);
    // The extra letter joins the first line, which stays far below the line cap, so only the
    // header cap can refuse it.
    EXPECT_EQ(message("h" + header + end), "PLY header longer than 1 MiB");
    // Without an end line the search stops at the cap too.
    EXPECT_EQ(message(header + header), "PLY header longer than 1 MiB");
}
