/*
 * Turns a SPIR-V module's uniform block into a list of typed members with byte offsets, then fills
 * such a block from a value lookup. Reflection happens first and settles each member's kind and
 * name handle, so the writer needs no SPIR-V and finds values by integer. Both steps report errors
 * as std::runtime_error, with the module and, where one is at fault, the parameter in the message.
 * The kind chosen during reflection decides which ShaderValue alternative the writer accepts and
 * how many bytes it copies.
 */
#include "Engine/Gpu/Vulkan/ParameterLayout.h"

#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Gpu/Vulkan/VulkanBuffer.h"

#include <spirv_cross/spirv_cross.hpp>

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace Engine::Vulkan {
namespace {

constexpr std::string_view k_counterSuffix = "_counter";

// Maps a reflected type to the kind the writer can fill. Scalars need vecsize and columns both 1,
// since a vec3 has the same basetype as a float; a vec3 or a mat3 matches no case and ends in the
// final throw.
ParameterKind KindOf(const spirv_cross::SPIRType& t, const std::string& what) {
    using spirv_cross::SPIRType;
    // A buffer reference is a pointer into physical storage, held in the block as an address, so
    // it is recognised before the checks on plain value types.
    if (t.pointer && t.storage == spv::StorageClassPhysicalStorageBuffer)
        return ParameterKind::Buffer;
    if (!t.array.empty())
        throw std::runtime_error(what + " is an array; the engine sets scalars, vec4, mat4 and buffers");
    if (t.basetype == SPIRType::Int && t.vecsize == 1 && t.columns == 1)
        return ParameterKind::Int;
    if (t.basetype == SPIRType::UInt && t.vecsize == 1 && t.columns == 1)
        return ParameterKind::UInt;
    if (t.basetype == SPIRType::Float && t.vecsize == 1 && t.columns == 1)
        return ParameterKind::Float;
    if (t.basetype == SPIRType::Float && t.vecsize == 4 && t.columns == 1)
        return ParameterKind::Vector4;
    if (t.basetype == SPIRType::Float && t.vecsize == 4 && t.columns == 4)
        return ParameterKind::Matrix4x4;
    throw std::runtime_error(what + " has a type the engine does not set (int, uint, float, vec4, mat4 or a buffer reference)");
}

} // namespace

const char* ToString(ParameterKind kind) {
    switch (kind) {
    case ParameterKind::Int: return "int";
    case ParameterKind::UInt: return "uint";
    case ParameterKind::Float: return "float";
    case ParameterKind::Vector4: return "vec4";
    case ParameterKind::Matrix4x4: return "mat4";
    case ParameterKind::Buffer: return "buffer";
    case ParameterKind::Counter: return "counter";
    }
    return "?";
}

// Returns a layout of size 0 with no members for a module without a uniform block, but only after
// the refusals below have passed. Member names become global handles here, so two modules that use
// the same name share one handle.
ParameterLayout ReflectParameterLayout(const uint32_t* code, size_t wordCount, const std::string& where) {
    ParameterLayout layout;
    try {
        spirv_cross::Compiler compiler(code, wordCount);
        spirv_cross::ShaderResources res = compiler.get_shader_resources();
        auto refuse = [&](const auto& list, const char* kind) {
            if (!list.empty())
                throw std::runtime_error(where + " declares " + kind + " '" + list.front().name +
                                         "'; parameters belong in the uniform block at set 0, binding 0");
        };
        refuse(res.storage_buffers, "the storage buffer");
        refuse(res.storage_images, "the storage image");
        refuse(res.sampled_images, "the sampled image");
        refuse(res.separate_images, "the image");
        refuse(res.separate_samplers, "the sampler");
        refuse(res.push_constant_buffers, "the push-constant block");
        if (res.uniform_buffers.empty())
            return layout;
        if (res.uniform_buffers.size() > 1)
            throw std::runtime_error(where + " declares " + std::to_string(res.uniform_buffers.size()) +
                                     " uniform blocks; it may declare one");

        const spirv_cross::Resource& block = res.uniform_buffers.front();
        if (compiler.get_decoration(block.id, spv::DecorationDescriptorSet) != 0 ||
            compiler.get_decoration(block.id, spv::DecorationBinding) != 0)
            throw std::runtime_error(where + " declares its uniform block '" + block.name +
                                     "' away from set 0, binding 0");
        const spirv_cross::SPIRType& type = compiler.get_type(block.base_type_id);
        // The declared size ends with the last member, without trailing padding: a vec4 at offset
        // 0 and a float at 16 give 20 bytes.
        layout.size = static_cast<uint32_t>(compiler.get_declared_struct_size(type));
        for (uint32_t i = 0; i < type.member_types.size(); ++i) {
            ParameterMember m;
            m.name = compiler.get_member_name(type.self, i);
            m.offset = compiler.type_struct_member_offset(type, i);
            const std::string what = where + " parameter '" + m.name + "'";
            m.kind = KindOf(compiler.get_type(type.member_types[i]), what);
            // The writer copies a matrix as 64 consecutive bytes without transposing, so a
            // row-major member would arrive transposed.
            if (m.kind == ParameterKind::Matrix4x4 &&
                compiler.has_member_decoration(type.self, i, spv::DecorationRowMajor))
                throw std::runtime_error(what + " is row-major; matrices are column-major");
            std::string_view name = m.name;
            // A buffer member named "particles_counter" becomes the Counter of "particles", so
            // setting that one buffer feeds both members. The strict size test leaves a member
            // named exactly "_counter" an ordinary buffer instead of giving it an empty name.
            if (m.kind == ParameterKind::Buffer && name.size() > k_counterSuffix.size() &&
                name.ends_with(k_counterSuffix)) {
                m.kind = ParameterKind::Counter;
                name.remove_suffix(k_counterSuffix.size());
            }
            // The view points into m.name, so the handle must be taken before the move on the next
            // line. m.name keeps its suffix for error messages.
            m.nameId = ShaderParams::PropertyToID(name);
            layout.members.push_back(std::move(m));
        }
    } catch (const spirv_cross::CompilerError& e) {
        // Only spirv-cross's own errors are reworded; the runtime_errors thrown above already name
        // the module and pass through unchanged.
        throw std::runtime_error(where + " cannot be reflected: " + e.what());
    }
    return layout;
}

// The block must hold at least layout.size bytes, as offsets are not checked here. A throw partway
// leaves the members before the failing one already written.
void WriteParameterBlock(const ParameterLayout& layout, const ShaderValueLookup& values, uint8_t* block,
                         const std::string& where, const char* caller) {
    auto fail = [&](const ParameterMember& m, const std::string& why) {
        throw std::runtime_error(where + " parameter '" + m.name + "' " + why);
    };
    for (const ParameterMember& m : layout.members) {
        uint8_t* dst = block + m.offset;
        const ShaderValue* value = values.Find(m.nameId);
        if (m.kind == ParameterKind::Buffer || m.kind == ParameterKind::Counter) {
            // get_if yields null for another alternative, so an integer set under a buffer's name
            // is reported as an unbound buffer too.
            const GraphicsBuffer* b = value ? std::get_if<GraphicsBuffer>(value) : nullptr;
            if (!b || *b == GraphicsBuffer())
                fail(m, "has no buffer bound");
            if (!b->IsValid())
                fail(m, "is bound to buffer '" + b->Name() + "', which was disposed");
            const BufferResource& r = b->Resource(caller);
            VkDeviceAddress address = r.Address();
            if (m.kind == ParameterKind::Counter) {
                if (!r.HasCounter())
                    fail(m, "wants the counter of buffer '" + r.Name() + "', which has none");
                // The counter lives in the same allocation as the elements, so its address is the
                // buffer's own plus an offset.
                address += r.CounterOffset();
            }
            std::memcpy(dst, &address, sizeof address);
            continue;
        }
        if (!value)
            continue;  // never set: zero, as the block starts cleared
        switch (m.kind) {
        case ParameterKind::Int:
        case ParameterKind::UInt:
            // Integers have a single alternative, int32_t, and the bits are copied as they are: -1
            // reaches a uint parameter as 4294967295. A float is refused rather than converted.
            if (!std::holds_alternative<int32_t>(*value))
                fail(m, std::string("is an ") + ToString(m.kind) + " but was not set as an integer");
            std::memcpy(dst, &std::get<int32_t>(*value), 4);
            break;
        case ParameterKind::Float:
            if (!std::holds_alternative<float>(*value))
                fail(m, "is a float but was not set as one");
            std::memcpy(dst, &std::get<float>(*value), 4);
            break;
        case ParameterKind::Vector4:
            if (!std::holds_alternative<Vector4>(*value))
                fail(m, "is a vec4 but was not set as a vector");
            std::memcpy(dst, &std::get<Vector4>(*value), 16);
            break;
        case ParameterKind::Matrix4x4:
            if (!std::holds_alternative<Matrix4x4>(*value))
                fail(m, "is a mat4 but was not set as a matrix");
            std::memcpy(dst, std::get<Matrix4x4>(*value).m, 64);
            break;
        // Buffer and Counter members were written above and never reach the switch.
        default:
            break;
        }
    }
}

} // namespace Engine::Vulkan
