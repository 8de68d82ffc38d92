/*
 * Turns the text header at the front of a PLY stream into a vertex count, a property count and the
 * index of the first property of each splat attribute. The constructor pulls lines through
 * ReadLine, splits them at spaces and picks out format, vertex and property lines until
 * "end_header" or the end of the stream. Bytes are consumed one at a time, so the stream position
 * ends exactly where the records begin. Length limits are checked while reading, and unsupported
 * input leaves by exception.
 */
#include "Runtime/Assets/PlyHeaderInfo.h"

#include <string_view>
#include <vector>

#include "Engine/Core/Errors.h"
#include "Engine/IO/FileStream.h"

namespace Orvex {

namespace {

void AppendReplacement(std::string& out) { out += "\xEF\xBF\xBD"; }

// Well-formed sequences are copied; each maximal ill-formed subpart becomes one U+FFFD.
std::string DecodeUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        size_t need;
        // The narrowed ranges reject overlong forms (after E0 and F0), surrogates (after ED) and
        // code points above U+10FFFF (after F4).
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            // Stray continuation bytes, C0, C1 and F5..FF can start no sequence, so each is
            // replaced on its own.
            AppendReplacement(out);
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (size_t k = 0; k < need; ++k, ++j) {
            const unsigned char min = k == 0 ? lo : 0x80;
            const unsigned char max = k == 0 ? hi : 0xBF;
            if (j >= n || s[j] < min || s[j] > max)
                break;
        }
        if (j - i == need + 1)
            out.append(bytes, i, need + 1);
        else
            AppendReplacement(out);
        // Resumes at the byte that did not fit, so it is not swallowed: E2 82 41 gives one U+FFFD
        // and then 'A'.
        i = j;
    }
    return out;
}

// Returns at least one token, so tokens[0] exists even for an empty line. Adjacent spaces yield an
// empty token between them. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> SplitAtSpaces(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    for (;;) {
        const size_t space = line.find(' ', start);
        if (space == std::string_view::npos) {
            tokens.push_back(line.substr(start));
            return tokens;
        }
        tokens.push_back(line.substr(start, space - start));
        start = space + 1;
    }
}

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A header line as an error message shows it: at most 64 bytes, cut between letters.
std::string Quoted(std::string_view line) {
    constexpr size_t kShown = 64;
    if (line.size() <= kShown)
        return "'" + std::string(line) + "'";
    // line[cut] is the first byte left out; while it is a continuation byte the cut would split a
    // letter. A three-byte letter at 63..65 moves the cut to 63.
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    return "'" + std::string(line.substr(0, cut)) + "...'";
}

// The count of an "element vertex" line: unsigned 32-bit decimal, with optional surrounding
// white space and an optional '+'.
uint32_t ParseVertexCount(std::string_view text, std::string_view line) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    if (begin < end && text[begin] == '+')
        ++begin;
    const auto notANumber = [&] {
        return Engine::FormatError("vertex count in PLY header line " + Quoted(line) +
                                   " is not a whole number from 0 to 4294967295");
    };
    // Reached by blank text and by a lone "+".
    if (begin == end)
        throw notANumber();
    uint64_t value = 0;
    bool overflow = false;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            throw notANumber();
        // value is at most UINT32_MAX before this step, so the 64-bit product cannot wrap however
        // many digits follow.
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > UINT32_MAX) {
            overflow = true;
            value = UINT32_MAX; // keep scanning: a later non-digit is still a format error
        }
    }
    if (overflow)
        throw Engine::OverflowError("vertex count in PLY header line " + Quoted(line) + " is larger than 4294967295");
    return static_cast<uint32_t>(value);
}

} // namespace

std::optional<std::string> PlyHeaderInfo::ReadLine(Engine::FileStream& stream) {
    std::string bytes;
    int b = stream.ReadByte();
    // Only the end of the stream gives nothing; an empty line gives an empty string, and the
    // constructor reads on.
    if (b < 0)
        return std::nullopt;
    // A file without line feeds would otherwise be read whole into one line. One byte past
    // the cap may still be the carriage return that the line does not count.
    while (b >= 0 && b != '\n') {
        if (bytes.size() > k_MaxLineLength)
            throw Engine::NotSupportedError("PLY header line longer than 64 KiB");
        bytes += static_cast<char>(b);
        b = stream.ReadByte();
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    // Catches the one extra byte the loop lets in when it was not a carriage return: 65536 bytes
    // plus "\r" pass, 65537 other bytes do not.
    if (bytes.size() > k_MaxLineLength)
        throw Engine::NotSupportedError("PLY header line longer than 64 KiB");
    return DecodeUtf8(bytes);
}

PlyHeaderInfo::PlyHeaderInfo(Engine::FileStream& stream) {
    const uint64_t start = stream.Position();
    for (;;) {
        const std::optional<std::string> line = ReadLine(stream);
        // Counts raw bytes, line ends included, and runs before the "end_header" test so that the
        // last line counts too.
        if (stream.Position() - start > k_MaxHeaderLength)
            throw Engine::NotSupportedError("PLY header longer than 1 MiB");
        if (!line || *line == "end_header")
            return;
        const std::vector<std::string_view> tokens = SplitAtSpaces(*line);
        // The records are read as little-endian float32 and nothing else.
        if (tokens[0] == "format" && (tokens.size() < 2 || tokens[1] != "binary_little_endian"))
            throw Engine::NotSupportedError("unsupported PLY format " + Quoted(tokens.size() < 2 ? "" : tokens[1]) +
                                            ", only binary_little_endian is read");
        // The format check has to precede this filter: "format ascii" has two tokens and would be
        // skipped here.
        if (tokens.size() != 3)
            continue;
        if (tokens[0] == "element" && tokens[1] == "vertex") {
            // A repeated vertex line replaces the earlier count.
            VertexCount = ParseVertexCount(tokens[2], *line);
        } else if (tokens[0] == "property") {
            // The index is taken before the increment below: after x y z nx ny nz, f_dc_0 gets 6.
            // An attribute that never appears keeps -1, which PlyRecord::Group refuses.
            const int32_t index = PropertyCount;
            const std::string_view type = tokens[1];
            const std::string_view name = tokens[2];
            if (type != "float" && type != "float32")
                throw Engine::NotSupportedError("unsupported PLY property type " + Quoted(type) + " of property " +
                                                Quoted(name) + ", only float is read");
            if (name == "x")
                PositionOffset = index;
            else if (name == "f_dc_0")
                ColorOffset = index;
            else if (name == "f_rest_0")
                SHOffset = index;
            else if (name == "opacity")
                OpacityOffset = index;
            else if (name == "scale_0")
                ScaleOffset = index;
            else if (name == "rot_0")
                RotationOffset = index;
            if (name.starts_with("f_rest_"))
                ++SHPropertyCount;
            ++PropertyCount;
        }
    }
}

} // namespace Orvex
