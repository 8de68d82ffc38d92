#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

typedef void CURLM;

namespace Engine::detail {

struct RequestState;
struct Transfer;

// The engine's HTTP thread: one libcurl multi handle driving every transfer. The main
// thread hands requests over and takes them back through a command queue.
class HttpWorker {
public:
    static HttpWorker& Instance();

    void Submit(std::shared_ptr<RequestState> state);
    // Drops the transfer of an aborted request.
    void Cancel(std::shared_ptr<RequestState> state);

    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

private:
    HttpWorker();
    ~HttpWorker();

    struct Command {
        bool cancel;
        std::shared_ptr<RequestState> state;
    };

    void Run();
    void Post(Command command);
    void Start(const std::shared_ptr<RequestState>& state);
    void Drop(RequestState* state);
    void OnDone(Transfer& transfer, int code);

    CURLM* m_multi = nullptr;
    std::mutex m_queueMutex;
    std::vector<Command> m_queue;
    bool m_stopping = false;
    std::map<RequestState*, std::unique_ptr<Transfer>> m_transfers; // HTTP thread only
    std::thread m_thread;
};

} // namespace Engine::detail
