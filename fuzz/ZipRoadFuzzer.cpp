// The ZIP road on any downloaded body: the archive opens or is refused with ZipError, and
// every entry extracts within the size cap or is refused with ZipError.

#include <cstdint>
#include <filesystem>

#include "Engine/IO/ZipArchive.h"
#include "ScratchFolder.h"

namespace {
// Small, so that bombs are cut short quickly; the road's cap is 2 GiB.
constexpr uint64_t kMaxExtractedBytes = uint64_t(1) << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archivePath = OrvexFuzz::ScratchFolder::Write("downloaded_package.tmp", data, size);
    const std::string scenePath = (OrvexFuzz::ScratchFolder::Path() / "streamed_scene.ply").string();
    try {
        const Engine::ZipArchive archive(archivePath);
        for (const Engine::ZipEntry& entry : archive.Entries()) {
            try {
                archive.ExtractToFile(entry, scenePath, kMaxExtractedBytes);
                if (std::filesystem::file_size(scenePath) > kMaxExtractedBytes)
                    __builtin_trap(); // an extraction past the cap counted as done
            } catch (const Engine::ZipError&) {
            }
        }
    } catch (const Engine::ZipError&) {
    }
    return 0;
}
