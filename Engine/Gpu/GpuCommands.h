/*
 * Builds the GPU command types from one list, GpuCommandList.inc, by including it several times
 * under different macro definitions. The passes give a struct per command, the variant GpuCommand
 * that holds any one of them, and the declarations of their stream operators. A command added to
 * the list thus gets all three, provided its field count has a macro. The list must expand on each
 * inclusion, so an include guard in it would break the later passes.
 */
#pragma once

#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Vector4.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>

namespace Engine {

// A parameter handle as recorded (ShaderParams::PropertyToID); described by its name.
struct ShaderParamId {
    int id = 0;
    // Left implicit so that a plain int handle can be passed where a command takes a parameter.
    constexpr ShaderParamId(int i = 0) : id(i) {}
    bool operator==(const ShaderParamId&) const = default;
};

// A kernel index as recorded; described by the kernel's name.
struct KernelIndex {
    // -1 is no kernel: CommandBuffer::Record refuses it, and FindKernel returns the same value for
    // an unknown name.
    int index = -1;
    constexpr KernelIndex(int i = -1) : index(i) {}
    bool operator==(const KernelIndex&) const = default;
};

// One record per command of GpuCommandList.inc, comparable field by field.
namespace GpuCommands {
// The structs are aggregates, so braces fill the fields in list order, which is also the argument
// order of the CommandBuffer recorders. Every field type needs its own == for the defaulted
// comparison to work.
#define ORVEX_GPU_COMMAND2(N, T1, a1, T2, a2) \
    struct N { T1 a1; T2 a2; bool operator==(const N&) const = default; };
#define ORVEX_GPU_COMMAND3(N, T1, a1, T2, a2, T3, a3) \
    struct N { T1 a1; T2 a2; T3 a3; bool operator==(const N&) const = default; };
#define ORVEX_GPU_COMMAND4(N, T1, a1, T2, a2, T3, a3, T4, a4) \
    struct N { T1 a1; T2 a2; T3 a3; T4 a4; bool operator==(const N&) const = default; };
#define ORVEX_GPU_COMMAND5(N, T1, a1, T2, a2, T3, a3, T4, a4, T5, a5) \
    struct N { T1 a1; T2 a2; T3 a3; T4 a4; T5 a5; bool operator==(const N&) const = default; };
#include "Engine/Gpu/GpuCommandList.inc"
#undef ORVEX_GPU_COMMAND2
#undef ORVEX_GPU_COMMAND3
#undef ORVEX_GPU_COMMAND4
#undef ORVEX_GPU_COMMAND5

// Takes one unused type before the real ones, because each list entry below expands with a leading
// comma. Two entries A and B give VariantOf<void, A, B>, whose type is std::variant<A, B>.
template <class Ignored, class... Commands>
struct VariantOf { using type = std::variant<Commands...>; };
} // namespace GpuCommands

// Only the name matters in this pass, so the fields are swallowed by the ellipsis. List order sets
// the order of the alternatives, and so the variant's index() values.
#define ORVEX_GPU_COMMAND2(N, ...) , GpuCommands::N
#define ORVEX_GPU_COMMAND3(N, ...) , GpuCommands::N
#define ORVEX_GPU_COMMAND4(N, ...) , GpuCommands::N
#define ORVEX_GPU_COMMAND5(N, ...) , GpuCommands::N
using GpuCommand = GpuCommands::VariantOf<void
#include "Engine/Gpu/GpuCommandList.inc"
                                          >::type;
#undef ORVEX_GPU_COMMAND2
#undef ORVEX_GPU_COMMAND3
#undef ORVEX_GPU_COMMAND4
#undef ORVEX_GPU_COMMAND5

// "DispatchCompute(RadixSort, Upsweep, 27, 1, 1)": the command with its program, kernel,
// parameter and buffer names.
std::string Describe(const GpuCommand& command);
std::ostream& operator<<(std::ostream& out, const GpuCommand& command);

namespace GpuCommands {
// Declared in the structs' own namespace, so argument-dependent lookup finds them when a visitor
// streams a command.
#define ORVEX_GPU_COMMAND2(N, ...) std::ostream& operator<<(std::ostream& out, const N& command);
#define ORVEX_GPU_COMMAND3(N, ...) std::ostream& operator<<(std::ostream& out, const N& command);
#define ORVEX_GPU_COMMAND4(N, ...) std::ostream& operator<<(std::ostream& out, const N& command);
#define ORVEX_GPU_COMMAND5(N, ...) std::ostream& operator<<(std::ostream& out, const N& command);
#include "Engine/Gpu/GpuCommandList.inc"
#undef ORVEX_GPU_COMMAND2
#undef ORVEX_GPU_COMMAND3
#undef ORVEX_GPU_COMMAND4
#undef ORVEX_GPU_COMMAND5
} // namespace GpuCommands

} // namespace Engine
