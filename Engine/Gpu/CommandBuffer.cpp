/*
 * Checks GPU commands as they are recorded and prints them as readable text. Both jobs work on the
 * fields of whichever struct the variant holds: Record uses requires-expressions to find fields by
 * name, while the stream operators generated from the command list pick a Format overload by field
 * type. Describe visits the variant to reach the right operator. Checks look at the state at
 * recording time, so a buffer disposed later is not noticed here.
 */
#include "Engine/Gpu/CommandBuffer.h"

#include "Engine/Gpu/ShaderParams.h"

#include <sstream>
#include <stdexcept>

namespace Engine {
namespace {

void CheckField(const ComputeProgram& program, const char* caller) {
    if (!program)
        throw std::invalid_argument(std::string(caller) + ": no program");
}
// Called only for its exception: Resource() throws when the handle has no buffer or a disposed
// one.
void CheckField(const GraphicsBuffer& buffer, const char* caller) { buffer.Resource(caller); }
template <class Command>
void CheckKernel(const Command& c, const char* caller) {
    // Commands lacking either field compile to an empty check. The program must already be known
    // to exist, or KernelCount() would throw under its own name instead of the caller's.
    if constexpr (requires { c.program; c.kernel; }) {
        if (c.kernel.index < 0 || c.kernel.index >= c.program.KernelCount())
            throw std::out_of_range(std::string(caller) + ": program '" + c.program.Name() + "' has no kernel " +
                                    std::to_string(c.kernel.index));
    }
}

// Format overloads take the whole command as well as the field, because a kernel index can be
// named only with the help of the program beside it.
template <class Command>
std::string Format(const Command&, const ComputeProgram& p) { return p ? p.Name() : "<no program>"; }
template <class Command>
std::string Format(const Command&, const GraphicsBuffer& b) {
    // A disposed buffer also tests false, but it differs from an empty handle and can still give
    // its name. Name() would throw on an empty handle, so that case is settled first.
    if (!b) return b == GraphicsBuffer() ? "<no buffer>" : "<disposed " + b.Name() + ">";
    return b.Name().empty() ? "<unnamed buffer>" : b.Name();
}
template <class Command>
std::string Format(const Command&, ShaderParamId id) { return ShaderParams::PropertyName(id.id); }
template <class Command>
std::string Format(const Command& c, KernelIndex k) {
    // Falls back to the number, such as "kernel 7", when there is no program or the index is out
    // of range, so that printing a bad command does not throw here.
    if constexpr (requires { c.program; }) {
        if (c.program && k.index >= 0 && k.index < c.program.KernelCount())
            return c.program.KernelName(k.index);
    }
    return "kernel " + std::to_string(k.index);
}
template <class Command>
std::string Format(const Command&, const Vector4& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
    return s.str();
}
template <class Command>
std::string Format(const Command&, const Matrix4x4& m) {
    std::ostringstream s;
    s << "[";
    for (int i = 0; i < 16; ++i) s << (i ? ", " : "") << m.m[i];
    s << "]";
    return s.str();
}
template <class Command>
std::string Format(const Command&, float v) {
    // Default stream precision keeps six significant digits: 0.1234567 prints as 0.123457.
    // Different values can therefore print alike; compare the commands themselves to tell them
    // apart.
    std::ostringstream s;
    s << v;
    return s.str();
}
template <class Command>
std::string Format(const Command&, int32_t v) { return std::to_string(v); }
template <class Command>
std::string Format(const Command&, uint32_t v) { return std::to_string(v); }

} // namespace

namespace GpuCommands {
// Each list entry expands to one operator. The field names a1, a2 and so on serve as member names,
// and #N prints the struct's name; the types are not used here. The digit in the macro name is the
// number of fields.
#define ORVEX_GPU_COMMAND2(N, T1, a1, T2, a2)                                            \
    std::ostream& operator<<(std::ostream& out, const N& c) {                            \
        return out << #N "(" << Format(c, c.a1) << ", " << Format(c, c.a2) << ")";       \
    }
#define ORVEX_GPU_COMMAND3(N, T1, a1, T2, a2, T3, a3)                                    \
    std::ostream& operator<<(std::ostream& out, const N& c) {                            \
        return out << #N "(" << Format(c, c.a1) << ", " << Format(c, c.a2) << ", "       \
                   << Format(c, c.a3) << ")";                                            \
    }
#define ORVEX_GPU_COMMAND4(N, T1, a1, T2, a2, T3, a3, T4, a4)                            \
    std::ostream& operator<<(std::ostream& out, const N& c) {                            \
        return out << #N "(" << Format(c, c.a1) << ", " << Format(c, c.a2) << ", "       \
                   << Format(c, c.a3) << ", " << Format(c, c.a4) << ")";                 \
    }
#define ORVEX_GPU_COMMAND5(N, T1, a1, T2, a2, T3, a3, T4, a4, T5, a5)                    \
    std::ostream& operator<<(std::ostream& out, const N& c) {                            \
        return out << #N "(" << Format(c, c.a1) << ", " << Format(c, c.a2) << ", "       \
                   << Format(c, c.a3) << ", " << Format(c, c.a4) << ", " << Format(c, c.a5) << ")"; \
    }
#include "Engine/Gpu/GpuCommandList.inc"
#undef ORVEX_GPU_COMMAND2
#undef ORVEX_GPU_COMMAND3
#undef ORVEX_GPU_COMMAND4
#undef ORVEX_GPU_COMMAND5
} // namespace GpuCommands

std::string Describe(const GpuCommand& command) {
    std::ostringstream s;
    // Picks the operator of the held struct. An alternative without its own operator would convert
    // back to GpuCommand, and the call would recurse through Describe without end.
    std::visit([&](const auto& c) { s << c; }, command);
    return s.str();
}

std::ostream& operator<<(std::ostream& out, const GpuCommand& command) { return out << Describe(command); }

// All checks run before the push, so a throw leaves the list as it was. The caller string names
// the public recorder in the message.
void CommandBuffer::Record(GpuCommand command, const char* caller) {
    std::visit(
        [&](const auto& c) {
            if constexpr (requires { c.program; }) CheckField(c.program, caller);
            // Buffers are found by these three field names; a command that holds one under another
            // name would be recorded without this check.
            if constexpr (requires { c.buffer; }) CheckField(c.buffer, caller);
            if constexpr (requires { c.source; }) CheckField(c.source, caller);
            if constexpr (requires { c.destination; }) CheckField(c.destination, caller);
            // Relies on the program check above having passed.
            CheckKernel(c, caller);
        },
        command);
    m_commands.push_back(std::move(command));
}

} // namespace Engine
