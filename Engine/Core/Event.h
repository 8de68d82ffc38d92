#pragma once

#include <functional>
#include <map>

#include "Engine/Core/ErrorBoundary.h"

namespace Engine {

// A list of handlers invoked in the order they were added. Each handler runs at its own
// error boundary, so one that throws does not stop the others.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Returns a token for RemoveListener.
    int AddListener(Handler handler) {
        const int token = m_nextToken++;
        m_handlers.emplace(token, std::move(handler));
        return token;
    }
    // Removing an absent handler does nothing.
    void RemoveListener(int token) { m_handlers.erase(token); }
    void RemoveAllListeners() { m_handlers.clear(); }
    size_t ListenerCount() const { return m_handlers.size(); }

    void Invoke(Args... args) {
        // Handlers may add or remove handlers while being called.
        auto handlers = m_handlers;
        for (auto& entry : handlers)
            RunGuarded([&] { entry.second(args...); });
    }

private:
    std::map<int, Handler> m_handlers;
    int m_nextToken = 1;
};

} // namespace Engine
