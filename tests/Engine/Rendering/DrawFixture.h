#pragma once

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <cstdint>
#include <vector>

#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Rendering/Material.h"
#include "Engine/Rendering/Mesh.h"
#include "Engine/Rendering/Shader.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "tests/Engine/Rendering/TestColorProgram.h"

namespace EngineTest {

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

// A world with a camera at the origin looking along +Z into a 64 x 48 texture cleared to
// blue, and unit quads (corners at +-1 in x and y) drawn with the test colour program.
class DrawFixture : public ::testing::Test {
protected:
    static constexpr uint32_t k_width = 64, k_height = 48;
    static inline const Pixel k_background{0, 0, 255, 255};

    DrawFixture() {
        target = Engine::RenderTexture(k_width, k_height, "test target");
        camera = MakeCamera("camera", target);
        quad = Engine::Object::Create<Engine::Mesh>();
        quad->SetName("quad");
        quad->SetVertices({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}});
        quad->SetTriangles({0, 1, 2, 1, 3, 2});
        colorShader = Engine::Object::Create<Engine::Shader>(&Engine::TestShaders::TestColor(), "TestColor",
                                                             Engine::BlendMode::Opaque);
    }
    ~DrawFixture() override {
        Engine::DrawQueue::Clear();
        target.Dispose();
    }

    Engine::Camera* MakeCamera(const char* name, const Engine::RenderTarget& into) {
        Engine::Ref<Engine::SceneObject> object = Engine::SceneObject::Create(name);
        Engine::Camera* c = object->AddComponent<Engine::Camera>().Get();
        c->TargetTexture = into;
        c->BackgroundColor = Engine::Color(0, 0, 1, 1);
        return c;
    }

    Engine::Ref<Engine::Material> ColorMaterial(Engine::Color color, int queue = Engine::Material::kTransparentQueue) {
        auto material = Engine::Object::Create<Engine::Material>(colorShader);
        material->Properties().SetVector(k_color, {color.r, color.g, color.b, color.a});
        material->SetRenderQueue(queue);
        return material;
    }

    // A quad of half size `size` centred at `centre`, with bounds around it unless given.
    void Submit(const Engine::Ref<Engine::Material>& material, Engine::Vector3 centre, float size = 1.0f,
                int layer = 0, Engine::Camera* only = nullptr) {
        Engine::RenderParams params(material);
        params.camera = only;
        params.layer = layer;
        params.worldBounds = Engine::Bounds(centre, {size, size, 0.01f});
        params.matProps.SetMatrix(k_matrixM, Engine::Matrix4x4::TRS(centre, Engine::Quaternion::Identity(), {size, size, 1}));
        Engine::DrawQueue::RenderMeshInstanced(params, quad, 0, 1);
    }

    // The pixel (column x, row y from the top) of the last read.
    Pixel At(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y) const {
        const size_t i = (size_t(y) * k_width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    Pixel Centre(const std::vector<uint8_t>& pixels) const { return At(pixels, k_width / 2, k_height / 2); }

    // Where a world point lands in the camera's image: column and row from the top.
    std::array<uint32_t, 2> Project(Engine::Vector3 world) const {
        const Engine::Vector3 ndc =
            (camera->ProjectionMatrix() * camera->WorldToCameraMatrix()).MultiplyPoint(world);
        return {uint32_t((ndc.x * 0.5f + 0.5f) * k_width), uint32_t((0.5f - ndc.y * 0.5f) * k_height)};
    }

    std::vector<uint8_t> RenderAndRead() {
        Engine::CameraRenderLoop::Render(*camera);
        return target.ReadPixels();
    }

    static inline const int k_color = Engine::ShaderParams::PropertyToID("_Color");
    static inline const int k_matrixM = Engine::ShaderParams::PropertyToID("_MATRIX_M");

    Engine::World world;
    Engine::RenderTexture target;
    Engine::Camera* camera = nullptr;
    Engine::Ref<Engine::Mesh> quad;
    Engine::Ref<Engine::Shader> colorShader;
};

} // namespace EngineTest
