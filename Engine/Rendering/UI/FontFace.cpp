/*
 * Reads a TrueType file into memory, parses it with stb_truetype and answers metric queries by
 * taking font units and multiplying them by Scale for the size asked. One default font is shared
 * by all callers: Default builds it on demand from the set path or from fontconfig's answer.
 * SetDefaultPath drops it and raises a counter, which holders of its glyphs compare.
 */
#include "Engine/Rendering/UI/FontFace.h"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace Engine {

namespace {
std::string s_defaultPath;
std::unique_ptr<FontFace> s_default;
uint64_t s_generation = 0;
} // namespace

FontFace::FontFace(const std::string& path) : m_path(path), m_info(std::make_unique<stbtt_fontinfo>()) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("FontFace::FontFace(): cannot read the font file '" + path + "'");
    // stb_truetype copies nothing: m_info points into these bytes, so m_data must not be changed
    // or resized while the face lives.
    m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(m_data.data(), 0);
    if (m_data.empty() || offset < 0 || !stbtt_InitFont(m_info.get(), m_data.data(), offset))
        throw std::runtime_error("FontFace::FontFace(): '" + path + "' is not a TrueType font");
    stbtt_GetFontVMetrics(m_info.get(), &m_ascent, &m_descent, &m_lineGap);
}

// Defined here because unique_ptr needs the complete stbtt_fontinfo to delete it, and the header
// only declares that type.
FontFace::~FontFace() = default;

FontFace& FontFace::Default() {
    // If loading throws, s_default stays null and the next call tries again.
    if (!s_default)
        s_default = std::make_unique<FontFace>(s_defaultPath.empty() ? FindDejaVuSans() : s_defaultPath);
    return *s_default;
}

void FontFace::SetDefaultPath(std::string path) {
    s_defaultPath = std::move(path);
    s_default.reset();
    // Raised even when the path is the same or no font was loaded yet.
    ++s_generation;
}

uint64_t FontFace::DefaultGeneration() { return s_generation; }

std::string FontFace::FindDejaVuSans() {
    const char* family = "DejaVu Sans";
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string path;
    FcChar8* matchedFamily = nullptr;
    FcChar8* file = nullptr;
    // fontconfig answers with its nearest font; only DejaVu Sans itself will do.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(matchedFamily)) == family &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    // Both strings belong to the match, so path had to be copied before this.
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    if (path.empty())
        throw std::runtime_error("FontFace::FindDejaVuSans(): fontconfig knows no DejaVu Sans "
                                 "(install fonts-dejavu-core or set the font file)");
    return path;
}

int FontFace::GlyphIndex(uint32_t codePoint) const { return stbtt_FindGlyphIndex(m_info.get(), int(codePoint)); }

float FontFace::Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(m_info.get(), size); }

float FontFace::Advance(int glyph, float size) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(m_info.get(), glyph, &advance, &bearing);
    // With 2048 units per em, an advance of 1024 at size 24 gives 1024 * 24 / 2048 = 12.
    return float(advance) * Scale(size);
}

float FontFace::Kerning(int left, int right, float size) const {
    return float(stbtt_GetGlyphKernAdvance(m_info.get(), left, right)) * Scale(size);
}

} // namespace Engine
