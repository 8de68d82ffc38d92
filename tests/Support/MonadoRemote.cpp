/*
 * Exchanges fixed-size binary packets with a runtime over a loopback TCP connection. Encode and
 * Decode map a State to and from raw bytes through the Put and Get helpers, which share one set of
 * offsets, so both directions follow a change to an offset. Connect has to come before Send: it
 * opens the socket and fills m_reset and m_latest from the first two packets received. A Send that
 * completes replaces m_latest, and the destructor closes the socket.
 */
#include "Support/MonadoRemote.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Byte offsets of r_remote_data: header, head (two views, centre pose, per-view flag), then
// the left and right controllers.
constexpr int k_header = 0;
// Worked through, the head pose starts at 8 + 96 = 104, the flag is at 132, the left controller at
// 136 and the right one at 256, ending at 376.
constexpr int k_headCenter = 8 + 2 * 48;  // after two views of fov(16) + pose(28) + pad(4)
constexpr int k_perViewValid = k_headCenter + 28;
constexpr int k_left = 8 + 128;
constexpr int k_controllerBytes = 120;
constexpr int k_right = k_left + k_controllerBytes;
static_assert(k_right + k_controllerBytes == MonadoRemote::k_packetBytes);

// Within a controller: pose(28), linear and angular velocity(24), hand curl(20), trigger,
// squeeze, squeeze force, thumbstick(8), trackpad force, trackpad(8), then one byte per flag.
constexpr int k_trigger = 72, k_squeeze = 76, k_thumbstick = 84;
// The flag bytes begin at 104; those without a name here, such as 104, 107 and 109, go out as
// zero.
constexpr int k_active = 105, k_system = 106, k_a = 108, k_b = 110;
constexpr char k_magic[8] = {'m', 'n', 'd', 'r', 'm', 't', '3', '\0'};

// memcpy, not a pointer cast, so p needs no float alignment; the bytes keep the host's order.
void PutFloat(uint8_t* p, float v) { std::memcpy(p, &v, 4); }
float GetFloat(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutPose(uint8_t* p, const MonadoRemote::Pose& pose) {
    const float values[7] = {pose.qx, pose.qy, pose.qz, pose.qw, pose.px, pose.py, pose.pz};
    std::memcpy(p, values, sizeof values);
}
MonadoRemote::Pose GetPose(const uint8_t* p) {
    float v[7];
    std::memcpy(v, p, sizeof v);
    // The braces fill Pose in declaration order, so its members must stay in the order PutPose
    // writes.
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}
void PutController(uint8_t* p, const MonadoRemote::Controller& c) {
    PutPose(p, c.pose);
    PutFloat(p + k_trigger, c.trigger);
    PutFloat(p + k_squeeze, c.squeeze);
    PutFloat(p + k_thumbstick, c.thumbstickX);
    PutFloat(p + k_thumbstick + 4, c.thumbstickY);
    p[k_active] = c.active;
    p[k_system] = c.system;
    p[k_a] = c.a;
    p[k_b] = c.b;
}
MonadoRemote::Controller GetController(const uint8_t* p) {
    MonadoRemote::Controller c;
    c.pose = GetPose(p);
    c.trigger = GetFloat(p + k_trigger);
    c.squeeze = GetFloat(p + k_squeeze);
    c.thumbstickX = GetFloat(p + k_thumbstick);
    c.thumbstickY = GetFloat(p + k_thumbstick + 4);
    c.active = p[k_active] != 0;
    c.system = p[k_system] != 0;
    c.a = p[k_a] != 0;
    c.b = p[k_b] != 0;
    return c;
}

} // namespace

void MonadoRemote::Encode(const State& state, uint8_t (&packet)[k_packetBytes]) {
    // Send passes an uninitialised buffer, so this also zeroes the view blocks, padding and inputs
    // that State has no member for.
    std::memset(packet, 0, k_packetBytes);
    std::memcpy(packet + k_header, k_magic, sizeof k_magic);
    PutPose(packet + k_headCenter, state.head);
    packet[k_perViewValid] = 0;  // the runtime places the eyes itself
    PutController(packet + k_left, state.left);
    PutController(packet + k_right, state.right);
}

MonadoRemote::State MonadoRemote::Decode(const uint8_t (&packet)[k_packetBytes]) {
    // The runtime's own two packets carry no header: it sends its state as it keeps it.
    return {GetPose(packet + k_headCenter), GetController(packet + k_left), GetController(packet + k_right)};
}

MonadoRemote::~MonadoRemote() {
    if (m_socket >= 0)
        close(m_socket);
}

void MonadoRemote::Connect(uint16_t port, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    while (true) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0)
            throw std::runtime_error(std::string("MonadoRemote: socket: ") + std::strerror(errno));
        if (connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        close(m_socket);
        m_socket = -1;
        // Only a refused connection is retried; another error ends the wait at once. The deadline
        // is checked after an attempt, so at least one is made.
        if (error != ECONNREFUSED || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("MonadoRemote: cannot connect to 127.0.0.1:" + std::to_string(port) + ": " +
                                     std::strerror(error));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the runtime is still starting
    }
    // Sends a packet at once instead of holding it back until earlier data is acknowledged.
    const int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    timeval wait{static_cast<time_t>(timeoutSeconds), 0};
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The order matters: the first packet is the reset state, the second the latest one.
    for (State* state : {&m_reset, &m_latest}) {
        uint8_t packet[k_packetBytes];
        size_t got = 0;
        while (got < sizeof packet) {
            // TCP keeps no packet boundaries: 376 bytes may come as 200 and then 176. A closed
            // connection, an error and an expired wait all end up in the throw.
            const ssize_t n = recv(m_socket, packet + got, sizeof packet - got, 0);
            if (n <= 0)
                throw std::runtime_error("MonadoRemote: the runtime sent no state packet");
            got += size_t(n);
        }
        *state = Decode(packet);
    }
}

void MonadoRemote::Send(const State& state) {
    if (m_socket < 0)
        throw std::logic_error("MonadoRemote::Send(): not connected");
    uint8_t packet[k_packetBytes];
    Encode(state, packet);
    size_t sent = 0;
    while (sent < sizeof packet) {
        // MSG_NOSIGNAL turns a closed peer into an error return; SIGPIPE would by default end the
        // whole test process.
        const ssize_t n = send(m_socket, packet + sent, sizeof packet - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error(std::string("MonadoRemote: send: ") + std::strerror(errno));
        sent += size_t(n);
    }
    // Reached only once all bytes are handed over, so a failed Send leaves the previous state in
    // place.
    m_latest = state;
}
