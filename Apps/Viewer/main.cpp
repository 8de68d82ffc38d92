// orvex-viewer [scene.ply]: loads a splat scene and prints what it holds.
// Without an argument it writes the built-in default scene to the cache folder and loads that.

#include <cstdio>
#include <exception>
#include <string>

#include "DefaultScene.h"
#include "Engine/IO/Application.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: orvex-viewer [scene.ply]\n");
        return 2;
    }

    std::string path;
    if (argc == 2) {
        path = argv[1];
    } else {
        try {
            path = (Engine::Application::TemporaryCachePath() / "default_scene.ply").string();
            DefaultScene::WritePly(path);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvex-viewer: cannot write the default scene: %s\n", e.what());
            return 1;
        }
        std::printf("default scene: %s\n", path.c_str());
    }

    Engine::Ref<Orvex::OrvexAssetUncompressed> asset = Engine::Object::Create<Orvex::OrvexAssetUncompressed>();
    try {
        asset->LoadFromPly(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvex-viewer: cannot load '%s': %s\n", path.c_str(), e.what());
        Engine::Object::DestroyImmediate(asset.Get());
        return 1;
    }

    const Engine::Bounds& b = asset->Bounds;
    std::printf("splats: %u\nSH bands: %u\nbounds: centre (%g, %g, %g) extents (%g, %g, %g)\n", asset->SplatCount,
                static_cast<unsigned>(asset->SHBands), b.center.x, b.center.y, b.center.z, b.extents.x, b.extents.y,
                b.extents.z);
    Engine::Object::DestroyImmediate(asset.Get());
    return 0;
}
