/*
 * Answers HTTP requests on a loopback port with the start of a response, then falls silent and
 * keeps the connection open. One background thread does this in Run, polling a wake pipe, the
 * listener and its clients together; the client sockets belong to it alone. Finish and the
 * destructor steer it by one byte in the pipe: 'f' sends m_rest to the answered clients and closes
 * them, another value ends the loop. m_mutex guards m_rest, which passes between the threads.
 */
#include "Support/StalledUpstream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace Orvex::Test {

namespace {
[[noreturn]] void Throw(const char* what) {
    throw std::runtime_error(std::string("StalledUpstream: ") + what + ": " + std::strerror(errno));
}

void SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // Not reported: the polling loop notices the hang-up on its next recv.
        if (sent <= 0)
            return; // the client went away
        done += size_t(sent);
    }
}

// A connection: its request head so far, and whether it was answered.
struct Client {
    int fd;
    std::string head;
    bool answered = false;
};
} // namespace

// A declaredLength above the prefix's size is what keeps a client waiting: 100 declared with a
// 10-byte prefix leaves it expecting 90 more.
StalledUpstream::StalledUpstream(std::string prefix, size_t declaredLength)
    : m_response("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                 std::to_string(declaredLength) + "\r\n\r\n" + prefix) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        Throw("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        // Throw reads errno, which close() may overwrite. The listener is closed here because the
        // destructor does not run after a throwing constructor.
        const int error = errno;
        ::close(m_listener);
        errno = error;
        Throw("listen");
    }
    m_port = ntohs(address.sin_port);
    // Started last, when the sockets, pipe and response that Run uses are ready.
    m_thread = std::thread([this] { Run(); });
}

StalledUpstream::~StalledUpstream() {
    const char stop = 1;
    (void)!::write(m_wake[1], &stop, 1);
    // Joined before the closes below, since the thread still polls these descriptors until it
    // ends.
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    ::close(m_listener);
}

void StalledUpstream::Finish(std::string rest) {
    {
        // Stored before the byte is written, so the thread finds the new text when it reads 'f'.
        std::lock_guard lock(m_mutex);
        m_rest = std::move(rest);
    }
    const char finish = 'f';
    (void)!::write(m_wake[1], &finish, 1);
}

void StalledUpstream::Run() {
    std::vector<Client> clients;
    for (;;) {
        // Rebuilt for each poll: entry 0 is the pipe, entry 1 the listener, and entry 2 + i
        // belongs to clients[i].
        std::vector<pollfd> fds = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Client& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        // After an interrupted poll the revents are 0, so the pass does nothing and polls again.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            char command = 0;
            if (::read(m_wake[0], &command, 1) != 1 || command != 'f')
                break;
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < clients.size();) {
                // A client whose request head is incomplete stays connected and gets the usual
                // response later.
                if (!clients[i].answered) {
                    ++i;
                    continue;
                }
                SendAll(clients[i].fd, m_rest);
                ::close(clients[i].fd);
                clients.erase(clients.begin() + long(i));
            }
            // The erasures above broke the pairing of fds with clients, so poll afresh.
            continue;
        }
        // Only the clients polled above have an entry in fds; one accepted now waits for the next poll.
        for (size_t i = 0; i + 2 < fds.size();) {
            Client& c = clients[i];
            if (!fds[2 + i].revents) {
                ++i;
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (got <= 0) { // the client hung up
                ::close(c.fd);
                clients.erase(clients.begin() + long(i));
                // Erased in step with the client to keep the pairing; i stays, as the next client
                // has moved into its place.
                fds.erase(fds.begin() + long(2 + i));
                continue;
            }
            // Bytes after the answer are read but dropped; reading them is still needed to notice
            // a hang-up.
            if (!c.answered) {
                c.head.append(buffer, size_t(got));
                // Searches everything received so far, because the blank line may be split between
                // two reads.
                if (c.head.find("\r\n\r\n") != std::string::npos) {
                    SendAll(c.fd, m_response);
                    c.answered = true; // and silent from here on
                }
            }
            ++i;
        }
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                clients.push_back({fd, {}});
        }
    }
    for (const Client& c : clients)
        ::close(c.fd);
}

} // namespace Orvex::Test
