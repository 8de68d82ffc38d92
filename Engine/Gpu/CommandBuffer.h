#pragma once

#include "Engine/Gpu/GpuCommands.h"

#include <string>
#include <vector>

namespace Engine {

// A named list of GPU commands, recorded now and executed later (Graphics::ExecuteCommandBuffer)
// in order: each dispatch sees the values and bindings in force at its place in the list and
// the buffer writes of the commands before it. The list is plain data that tests read back.
class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    const std::vector<GpuCommand>& Commands() const { return m_commands; }
    size_t Size() const { return m_commands.size(); }
    bool Empty() const { return m_commands.empty(); }
    // Drops every recorded command (and the handles they hold).
    void Clear() { m_commands.clear(); }

    // One recorder per command of GpuCommandList.inc, named after it. Recording checks that the
    // program and buffers exist and the kernel index is the program's, and throws otherwise.
#define ORVEX_GPU_COMMAND2(N, T1, a1, T2, a2) \
    void N(const T1& a1, const T2& a2) { Record(GpuCommands::N{a1, a2}, "CommandBuffer::" #N "()"); }
#define ORVEX_GPU_COMMAND3(N, T1, a1, T2, a2, T3, a3) \
    void N(const T1& a1, const T2& a2, const T3& a3) { Record(GpuCommands::N{a1, a2, a3}, "CommandBuffer::" #N "()"); }
#define ORVEX_GPU_COMMAND4(N, T1, a1, T2, a2, T3, a3, T4, a4)                      \
    void N(const T1& a1, const T2& a2, const T3& a3, const T4& a4) {               \
        Record(GpuCommands::N{a1, a2, a3, a4}, "CommandBuffer::" #N "()");         \
    }
#define ORVEX_GPU_COMMAND5(N, T1, a1, T2, a2, T3, a3, T4, a4, T5, a5)              \
    void N(const T1& a1, const T2& a2, const T3& a3, const T4& a4, const T5& a5) { \
        Record(GpuCommands::N{a1, a2, a3, a4, a5}, "CommandBuffer::" #N "()");     \
    }
#include "Engine/Gpu/GpuCommandList.inc"
#undef ORVEX_GPU_COMMAND2
#undef ORVEX_GPU_COMMAND3
#undef ORVEX_GPU_COMMAND4
#undef ORVEX_GPU_COMMAND5

private:
    void Record(GpuCommand command, const char* caller);

    std::string m_name;
    std::vector<GpuCommand> m_commands;
};

} // namespace Engine
