#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench.h"

namespace probes_test {

// Stands between one client and a private X server, under a display
// number of its own, and passes the bytes on with the faults a test asks
// for: a set-up that lists no screen, or requests whose first resource id
// is replaced by None so that the real server refuses them.
class XRelay {
public:
    struct Spoil {
        uint8_t opcode;
        int occurrence;   // 1: the first request with that opcode
    };
    struct Faults {
        bool hide_screens = false;
        std::vector<Spoil> spoiled_requests;

        static Faults without_screens() { return {true, {}}; }
        static Faults spoiling(std::vector<Spoil> requests) { return {false, std::move(requests)}; }
    };

    XRelay(const bench::XServer& server, Faults faults);
    ~XRelay();
    XRelay(const XRelay&) = delete;
    XRelay& operator=(const XRelay&) = delete;

    const std::string& display() const { return FDisplay; }   // ":N"
    // Environment::minimal() with DISPLAY naming the relay.
    bench::Environment environment() const;

private:
    void serve();

    std::string FUpstream;
    Faults FFaults;
    std::string FDisplay;
    int FListener = -1;
    int FStop = -1;
    std::thread FThread;
};

}  // namespace probes_test
