/*
 * The header half of a PLY load: it fills the counts that Allocate sizes the arrays from and hands
 * the open reader to the layout's vertex loop.
 */
#include "Runtime/Assets/OrvexAsset.h"


#include "Engine/Core/Errors.h"
#include "Runtime/Assets/PlyVertexReader.h"
#include "Runtime/Core/OrvexUtils.h"

namespace Orvex {

PlyVertexReader OrvexAsset::BeginLoadFromPly(const std::string& plyPath) {
    PlyVertexReader reader(plyPath);
    const PlyHeaderInfo& header = reader.Header();
    SplatCount = header.VertexCount;
    SHBands = OrvexUtils::CalcSHBandsFromSHPropertyCount(header.SHPropertyCount);
    // Band 0 is stored as the colour, so 3 bands leave 3 * 16 - 3 = 45 SH values.
    if (SHBands > 3 || 3 * (SHBands + 1) * (SHBands + 1) - 3 != header.SHPropertyCount)
        throw Engine::NotSupportedError("unexpected SH property count " + std::to_string(header.SHPropertyCount));
    if (header.PositionOffset == -1 || header.ColorOffset == -1 || header.OpacityOffset == -1 ||
        header.ScaleOffset == -1 || header.RotationOffset == -1)
        throw Engine::NotSupportedError("missing required properties in PLY header");
    reader.CheckRecordsFit();
    return reader;
}

} // namespace Orvex
