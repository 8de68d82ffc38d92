#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Engine {

// Keeps a mapped window of a file from ending the process when another process cuts the
// file short under it. An access past the file's new end raises SIGBUS; while the window is
// watched, a process-wide handler puts zero pages in place of the window's pages from the
// faulting one on, the access is made again and reads zeros, and CutAt() tells where the
// zeros start. Faults anywhere else go on to the handler that was there before. Neither
// copied nor moved; one window at a time.
class MappedWindowGuard {
public:
    MappedWindowGuard();
    ~MappedWindowGuard();
    MappedWindowGuard(const MappedWindowGuard&) = delete;
    MappedWindowGuard& operator=(const MappedWindowGuard&) = delete;

    // `begin` is page-aligned, as mmap gives it.
    void Watch(const unsigned char* begin, size_t length);
    void Stop();

    // The first zero page put in, or null while the window is whole. The fence keeps the
    // compiler from reading this before the window reads made just before: the handler
    // that sets it runs inside one of them.
    const unsigned char* CutAt() const {
        std::atomic_signal_fence(std::memory_order_acquire);
        return reinterpret_cast<const unsigned char*>(m_cutAt->load(std::memory_order_relaxed));
    }

    struct Slot; // a watched window as the handler sees it, in MappedWindowGuard.cpp

private:
    // The window's range for the handler, under the slot's sequence number.
    void Publish(uintptr_t begin, uintptr_t end);

    Slot* m_slot;
    const std::atomic<uintptr_t>* m_cutAt;
};

} // namespace Engine
