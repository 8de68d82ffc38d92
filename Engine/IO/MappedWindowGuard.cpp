#include "Engine/IO/MappedWindowGuard.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace Engine {

// Slots are never freed, only reused, so the handler can walk the list at any time. Each
// window's range is published under a sequence number (odd while it changes), so the
// handler never acts on a half-written range.
struct MappedWindowGuard::Slot {
    std::atomic<uint32_t> sequence{0};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<uintptr_t> cutAt{0};
    std::atomic<bool> taken{true};
    Slot* next = nullptr;
};

namespace {
std::atomic<MappedWindowGuard::Slot*> g_slots{nullptr};
struct sigaction g_previous {};
std::once_flag g_installed;
uintptr_t g_pageSize = 0; // set before the handler is installed: the handler calls no sysconf

uintptr_t PageSize() { return g_pageSize; }

// Only a fault of the kernel's own has an address; a SIGBUS sent with kill() or raise() is
// never a cut window, whatever its siginfo holds where the address would be.
bool IsWatchedFault(const siginfo_t* info) {
    if (info->si_code <= 0)
        return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (MappedWindowGuard::Slot* slot = g_slots.load(std::memory_order_acquire); slot; slot = slot->next) {
        const uint32_t before = slot->sequence.load(std::memory_order_acquire);
        const uintptr_t begin = slot->begin.load(std::memory_order_relaxed);
        const uintptr_t end = slot->end.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) != 0 || slot->sequence.load(std::memory_order_relaxed) != before)
            continue;
        if (address < begin || address >= end)
            continue;
        const uintptr_t page = address & ~(PageSize() - 1);
        if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                   0) == MAP_FAILED)
            break;
        slot->cutAt.store(page, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno; // the interrupted code may be about to read it
    const bool watched = IsWatchedFault(info);
    errno = savedErrno;
    if (watched)
        return; // the access is made again and reads zeros
    // Not a watched window: what would have happened without this handler.
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    } else if (g_previous.sa_handler == SIG_IGN && info->si_code <= 0) {
        // A sent signal that was ignored before this handler still is.
    } else {
        // A fault happens again when the access is made again; a sent signal is sent again.
        // Either ends the process as it would have.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(SIGBUS, &fallback, nullptr);
        if (info->si_code <= 0)
            ::raise(signal);
        errno = savedErrno;
    }
}

void Install() {
    g_pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = &OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // The previous handler is read first: a fault on another thread may reach ours as soon
    // as it is in place.
    ::sigaction(SIGBUS, nullptr, &g_previous);
    ::sigaction(SIGBUS, &action, nullptr);
}
} // namespace

MappedWindowGuard::MappedWindowGuard() {
    std::call_once(g_installed, &Install);
    for (Slot* slot = g_slots.load(std::memory_order_acquire); slot; slot = slot->next) {
        bool free = false;
        if (slot->taken.compare_exchange_strong(free, true)) {
            m_slot = slot;
            m_cutAt = &slot->cutAt;
            return;
        }
    }
    m_slot = new Slot; // never freed: the handler may be walking the list
    m_slot->next = g_slots.load(std::memory_order_relaxed);
    while (!g_slots.compare_exchange_weak(m_slot->next, m_slot, std::memory_order_release))
        ;
    m_cutAt = &m_slot->cutAt;
}

MappedWindowGuard::~MappedWindowGuard() {
    Stop();
    m_slot->taken.store(false, std::memory_order_release);
}

void MappedWindowGuard::Watch(const unsigned char* begin, size_t length) {
    const uintptr_t page = PageSize();
    const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
    Publish(start, (start + length + page - 1) & ~(page - 1));
}

void MappedWindowGuard::Stop() { Publish(0, 0); }

void MappedWindowGuard::Publish(uintptr_t begin, uintptr_t end) {
    const uint32_t sequence = m_slot->sequence.load(std::memory_order_relaxed);
    m_slot->sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_slot->begin.store(begin, std::memory_order_relaxed);
    m_slot->end.store(end, std::memory_order_relaxed);
    m_slot->cutAt.store(0, std::memory_order_relaxed);
    m_slot->sequence.store(sequence + 2, std::memory_order_release);
}

} // namespace Engine
