#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench.h"

namespace probes_test {

// Stands between one client and a private X server, under a display
// number of its own, and passes the bytes on with the faults a test asks
// for: a set-up that lists no screen, requests whose first resource id is
// replaced by None so that the real server refuses them, or a connection
// that breaks while the client waits for the server. It also keeps what
// the client sent after its set-up.
class XRelay {
public:
    struct Spoil {
        uint8_t opcode;
        int occurrence;   // 1: the first request with that opcode
    };
    struct Faults {
        bool hide_screens = false;
        std::vector<Spoil> spoiled_requests;
        // The first request with this opcode is not passed on: the relay
        // closes both connections instead, as a server that goes away.
        std::optional<uint8_t> drop_at;

        static Faults without_screens() { return {true, {}, {}}; }
        static Faults spoiling(std::vector<Spoil> requests) { return {false, std::move(requests), {}}; }
        static Faults dropping_at(uint8_t opcode) { return {false, {}, opcode}; }
    };
    // What the client sent after its set-up: the opcodes of its whole
    // requests, and the bytes that make no whole request (yet).
    struct ClientTraffic {
        std::vector<uint8_t> opcodes;
        std::size_t unfinished_bytes = 0;
    };

    XRelay(const bench::XServer& server, Faults faults);
    ~XRelay();
    XRelay(const XRelay&) = delete;
    XRelay& operator=(const XRelay&) = delete;

    const std::string& display() const { return FDisplay; }   // ":N"
    // Environment::minimal() with DISPLAY naming the relay.
    bench::Environment environment() const;

    ClientTraffic client_traffic() const;

private:
    void serve();

    std::string FUpstream;
    Faults FFaults;
    mutable std::mutex FTrafficLock;
    ClientTraffic FTraffic;
    std::string FDisplay;
    int FListener = -1;
    int FStop = -1;
    std::thread FThread;
};

}  // namespace probes_test
