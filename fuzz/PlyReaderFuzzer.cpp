// The PLY reader on any file, into both layouts: it reads the file or throws one of its own
// errors, and never reads or writes outside what it owns.

#include <cstdint>
#include <stdexcept>

#include "Engine/Core/Errors.h"
#include "Engine/Core/Object.h"
#include "Runtime/Assets/OrvexAssetSpark.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "ScratchFolder.h"

namespace {
template <typename Asset> void Load(const std::string& path) {
    Engine::Ref<Asset> asset = Engine::Object::Create<Asset>();
    try {
        asset->LoadFromPly(path);
    } catch (const std::runtime_error&) {
        // the reader's errors: end of file, unsupported header, file errors
    } catch (const Engine::IndexOutOfRangeError&) {
        // a record with fewer properties than the header's offsets reach
    }
    Engine::Object::DestroyImmediate(asset.Get());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = OrvexFuzz::ScratchFolder::Write("scene.ply", data, size);
    Load<Orvex::OrvexAssetUncompressed>(path);
    Load<Orvex::OrvexAssetSpark>(path);
    return 0;
}
