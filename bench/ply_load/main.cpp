// Loading a large splat file against the cost of merely reading its bytes.
// Writes a 1,000,000-splat PLY file with 45 SH properties (62 floats a record, about
// 248 MB) to a temporary folder, warms the page cache, then times (a) read(2) of the whole
// file through one reused 1 MiB buffer, (b) LoadFromPly of it into the uncompressed layout and
// (c) into the packed layout, allocations included. Also prints the bytes per splat of both
// layouts in memory and on the GPU.
// Last line: RESULT ply_load_vs_raw_read R, R = throughput of (b) / throughput of (a).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Assets/OrvexAssetSpark.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Assets/PlyFileWriter.h"
#include "Runtime/Core/OrvexUtils.h"
#include "Runtime/Resources/OrvexResourceSpark.h"
#include "Runtime/Resources/OrvexResourceUncompressed.h"

namespace {

constexpr uint32_t k_Splats = 1'000'000;
constexpr int k_SHProperties = 45;
constexpr int k_Repetitions = 11;
constexpr size_t k_RawBuffer = size_t(1) << 20;

class TempFolder {
public:
    TempFolder()
        : m_path(std::filesystem::temp_directory_path() / ("orvex-bench-ply-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Deterministic values in [lo, hi).
class Random {
public:
    float Next(float lo, float hi) {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<float>(m_state >> 40) / static_cast<float>(1 << 24);
    }

private:
    uint64_t m_state = 12345;
};

void WriteScene(const std::string& path) {
    Orvex::PlyFileWriter out(path, k_Splats, Orvex::PlyFileWriter::SplatProperties(k_SHProperties));

    Random random;
    std::vector<float> chunk;
    for (uint32_t i = 0; i < k_Splats; ++i) {
        for (int k = 0; k < 3; ++k)
            chunk.push_back(random.Next(-10, 10));
        chunk.insert(chunk.end(), {0, 0, 0});
        for (int k = 0; k < 3 + k_SHProperties; ++k)
            chunk.push_back(random.Next(-1, 1));
        chunk.push_back(random.Next(-6, 6));
        for (int k = 0; k < 3; ++k)
            chunk.push_back(random.Next(-7, 0));
        for (int k = 0; k < 4; ++k)
            chunk.push_back(random.Next(-1.3f, 1.3f));
        if (chunk.size() >= (size_t(1) << 20) || i + 1 == k_Splats) {
            out.Write(chunk);
            chunk.clear();
        }
    }
    if (!out.Close())
        throw std::runtime_error("cannot write " + path);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

size_t RawRead(const std::string& path, unsigned char* buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    size_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, k_RawBuffer);
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
    }
    ::close(fd);
    return total;
}

// kB from a line of /proc/self/status.
long StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

size_t ArrayBytes(const Orvex::OrvexAssetUncompressed& a) {
    return a.Positions.size() * sizeof(Engine::Vector3) + a.Colors.size() * sizeof(Engine::Vector4) +
           a.SHs.size() * sizeof(Engine::Vector3) + a.Scales.size() * sizeof(Engine::Vector3) +
           a.Rotations.size() * sizeof(Engine::Vector4);
}

size_t ArrayBytes(const Orvex::OrvexAssetSpark& a) {
    return a.PackedSplats.size() * sizeof(Orvex::OrvexAssetSpark::PackedSplat) +
           (a.PackedSH1.size() + a.PackedSH2.size() + a.PackedSH3.size()) * sizeof(uint32_t);
}

// Bytes of the buffers per splat.
double BytesPerSplat(std::initializer_list<const Engine::GraphicsBuffer*> buffers, uint32_t splats) {
    uint64_t bytes = 0;
    for (const Engine::GraphicsBuffer* buffer : buffers)
        bytes += buffer->SizeInBytes();
    return static_cast<double>(bytes) / splats;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    TempFolder folder;
    const std::string path = (folder.Path() / "bench.ply").string();
    WriteScene(path);
    const double bytes = static_cast<double>(std::filesystem::file_size(path));
    std::printf("file: %u splats, %d SH properties, %.1f MB\n", k_Splats, k_SHProperties, bytes / 1e6);

    // Page-aligned, as the reader's own buffer: the kernel's copy into a buffer off a cache
    // line runs several times slower on some processors, which would flatter the ratio.
    std::unique_ptr<unsigned char, decltype(&std::free)> buffer(
        static_cast<unsigned char*>(std::aligned_alloc(4096, k_RawBuffer)), &std::free);
    RawRead(path, buffer.get()); // warm-up: the file is in the page cache from here on

    // Interleaved, so that drift of the machine's speed touches all alike.
    std::vector<double> raw, load, packedLoad;
    size_t arrayBytes = 0, packedArrayBytes = 0;
    long peakKiB = -1;
    for (int r = 0; r < k_Repetitions; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        if (RawRead(path, buffer.get()) != static_cast<size_t>(bytes))
            throw std::runtime_error("short raw read");
        raw.push_back(bytes / Seconds(t0));

        {
            Orvex::OrvexAssetUncompressed asset;
            const long baseKiB = StatusKiB("VmRSS");
            const bool peakReset = ResetPeakResident();
            t0 = std::chrono::steady_clock::now();
            asset.LoadFromPly(path);
            load.push_back(bytes / Seconds(t0));
            if (peakReset)
                peakKiB = std::max(peakKiB, StatusKiB("VmHWM") - baseKiB);
            if (asset.SplatCount != k_Splats || asset.SHBands != 3)
                throw std::runtime_error("unexpected load result");
            arrayBytes = ArrayBytes(asset);
        }
        {
            Orvex::OrvexAssetSpark asset;
            t0 = std::chrono::steady_clock::now();
            asset.LoadFromPly(path);
            packedLoad.push_back(bytes / Seconds(t0));
            if (asset.SplatCount != k_Splats || asset.SHBands != 3)
                throw std::runtime_error("unexpected packed load result");
            packedArrayBytes = ArrayBytes(asset);
        }
    }

    const double rawMedian = Median(raw), loadMedian = Median(load), packedMedian = Median(packedLoad);
    std::printf("raw read(2), 1 MiB buffer: %.2f GB/s (median of %d)\n", rawMedian / 1e9, k_Repetitions);
    std::printf("LoadFromPly:               %.2f GB/s (median of %d), %.1f ms\n", loadMedian / 1e9, k_Repetitions,
                bytes / loadMedian * 1e3);
    std::printf("LoadFromPly, packed:       %.2f GB/s (median of %d), %.1f ms; %.3f of raw read, %.3f of the uncompressed load\n",
                packedMedian / 1e9, k_Repetitions, bytes / packedMedian * 1e3, packedMedian / rawMedian,
                packedMedian / loadMedian);
    if (peakKiB >= 0)
        std::printf("peak resident during load: %.1f MB above the start, arrays %.1f MB, overhead %.1f MB\n",
                    peakKiB * 1024.0 / 1e6, arrayBytes / 1e6, (peakKiB * 1024.0 - arrayBytes) / 1e6);
    else
        std::printf("peak resident during load: not measurable here, arrays %.1f MB\n", arrayBytes / 1e6);

    // Both resources with three SH bands; a small one is enough, the sizes are per element.
    constexpr uint32_t gpuSplats = 1000;
    Orvex::OrvexResourceUncompressed plainGpu(gpuSplats, 3);
    Orvex::OrvexResourceSpark packedGpu(gpuSplats, 3);
    const double gpuPlain = BytesPerSplat({&plainGpu.PositionBuffer(), &plainGpu.ScaleBuffer(), &plainGpu.RotationBuffer(),
                                           &plainGpu.ColorBuffer(), &plainGpu.SHBuffer()},
                                          gpuSplats);
    const double gpuPacked = BytesPerSplat({&packedGpu.PackedSplatsBuffer(), &packedGpu.PackedSH1Buffer(),
                                            &packedGpu.PackedSH2Buffer(), &packedGpu.PackedSH3Buffer()},
                                           gpuSplats);
    std::printf("bytes per splat, SH degree 3: uncompressed %.1f in memory, %.1f on the GPU; packed %.1f in memory, "
                "%.1f on the GPU (%.3f of the uncompressed)\n",
                double(arrayBytes) / k_Splats, gpuPlain, double(packedArrayBytes) / k_Splats, gpuPacked,
                double(packedArrayBytes) / double(arrayBytes));
    std::printf("RESULT ply_load_vs_raw_read %.3f\n", loadMedian / rawMedian);
    return 0;
}
