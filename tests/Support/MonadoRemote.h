#pragma once

#include <cstdint>

// A client of the Monado runtime's remote driver, which takes the head and both controllers
// from a TCP peer on 127.0.0.1. Written from the driver's packet layout (struct r_remote_data of
// r_interface.h: 376 bytes, header "mndrmt3"); poses are in OpenXR's convention (right-handed,
// -Z forward), in the runtime's STAGE space.
class MonadoRemote {
public:
    struct Pose {
        float qx = 0, qy = 0, qz = 0, qw = 1;
        float px = 0, py = 0, pz = 0;
    };
    struct Controller {
        bool active = false;
        Pose pose;
        float trigger = 0, squeeze = 0;
        float thumbstickX = 0, thumbstickY = 0;
        bool a = false, b = false, system = false;
    };
    struct State {
        Pose head;
        Controller left, right;
    };
    static constexpr int k_packetBytes = 376;

    MonadoRemote() = default;
    MonadoRemote(const MonadoRemote&) = delete;
    MonadoRemote& operator=(const MonadoRemote&) = delete;
    ~MonadoRemote();

    // Connects once the runtime listens, retrying until it accepts or `timeoutSeconds` pass,
    // and reads the two packets it sends first: its reset state and its latest one. Throws
    // std::runtime_error when it cannot.
    void Connect(uint16_t port, double timeoutSeconds = 30);
    const State& ResetState() const { return m_reset; }
    const State& LatestState() const { return m_latest; }

    // Sends one whole packet; the runtime applies it at the app's next locate or action sync.
    void Send(const State& state);

    // The packet's bytes, and back (for tests of the layout).
    static void Encode(const State& state, uint8_t (&packet)[k_packetBytes]);
    static State Decode(const uint8_t (&packet)[k_packetBytes]);

private:
    int m_socket = -1;
    State m_reset, m_latest;
};
