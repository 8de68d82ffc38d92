#pragma once

#include <mutex>
#include <string>
#include <thread>

namespace Orvex::Test {

// A server on 127.0.0.1 that answers every request with a 200 head announcing a body of
// `declaredLength` bytes, sends the first `prefix` bytes of it and then goes silent, holding
// the connection open until the object goes away. Put behind NginxServer's /upstream/
// location (Options::upstreamPort) it is a real server that stalls mid-body.
class StalledUpstream {
public:
    StalledUpstream(std::string prefix, size_t declaredLength);
    ~StalledUpstream();
    StalledUpstream(const StalledUpstream&) = delete;
    StalledUpstream& operator=(const StalledUpstream&) = delete;

    int Port() const { return m_port; }
    // Sends `rest` to every client answered so far and closes their connections: the held
    // bodies end. Later clients stall as before.
    void Finish(std::string rest);

private:
    void Run();

    std::string m_response;
    std::string m_rest; // written by Finish before it wakes Run
    int m_listener = -1;
    int m_wake[2] = {-1, -1}; // written by the destructor to end Run
    int m_port = 0;
    std::mutex m_mutex;
    std::thread m_thread;
};

} // namespace Orvex::Test
