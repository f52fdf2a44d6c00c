/*
 * Listens on an abstract Unix socket under a display number of its own, accepts one client in a
 * background thread, connects it to the real server's display and copies bytes both ways through a
 * Session. The Session cuts the client's stream into whole requests so that it can record opcodes,
 * zero a field or close both ends before a chosen request. It can also hold back the server's
 * set-up reply until it is whole and then strip its screens. The traffic record is shared with the
 * test thread under one mutex, and an eventfd that the destructor writes ends the thread's polls
 * before the sockets close.
 */
#include "x_relay.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace probes_test {
namespace {

// The name under which an X server of that display number also listens,
// and where libxcb looks first; being abstract, it leaves no file behind.
sockaddr_un display_address(const std::string& number, socklen_t& length) {
    // Zero-initialised so that sun_path[0] stays 0, which makes the name abstract; the name is
    // copied in right after that byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = "/tmp/.X11-unix/X" + number;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // Abstract names are matched by length, so the length counts the leading zero and the name but
    // no terminator: for number 6123 the name has 20 bytes, and with sun_path at offset 2 on Linux
    // the length is 2 + 1 + 20 = 23.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

int connect_to_display(const std::string& number) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    sockaddr_un address = display_address(number, length);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    // A failed socket and a failed connect both come back as -1, and the socket is closed after a
    // failed connect.
    return -1;
}

bool send_all(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, so a vanished
        // end only makes this return false.
        ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::size_t pad4(std::size_t size) {
    // Rounds up to a multiple of 4, the padding of X's variable parts: 5 gives 8, and 8 stays 8.
    return (size + 3) & ~std::size_t{3};
}

// Multi-byte fields go in the byte order that the client names in the
// first byte of its set-up request.
struct ByteOrder {
    bool big = false;

    std::size_t read16(const uint8_t* p) const {
        return big ? std::size_t{p[0]} << 8 | p[1] : std::size_t{p[1]} << 8 | p[0];
    }
    std::size_t read32(const uint8_t* p) const {
        // Little-endian bytes 78 56 34 12 give 0x1234 from the high pair shifted over 0x5678 from
        // the low pair, which is 0x12345678.
        return big ? read16(p) << 16 | read16(p + 2) : read16(p + 2) << 16 | read16(p);
    }
    void write16(uint8_t* p, std::size_t value) const {
        p[big ? 0 : 1] = static_cast<uint8_t>(value >> 8);
        p[big ? 1 : 0] = static_cast<uint8_t>(value);
    }
};

// One client's traffic, cut into whole requests on its way to the server.
class Session {
public:
    Session(int client, int server, const XRelay::Faults& faults, std::mutex& traffic_lock,
            XRelay::ClientTraffic& traffic)
        : FClient(client), FServer(server), FFaults(faults), FTrafficLock(traffic_lock),
          FTraffic(traffic) {}

    // False once either side is gone, or when the relay drops both.
    bool relay_from_client() {
        if (!receive(FClient, FToServer))
            return false;
        // A single recv may carry several requests, and a request split over several recvs waits
        // in FToServer for the rest.
        for (std::size_t size; (size = whole_request_size()) != 0;) {
            if (FRequests++ == 0) {
                // The set-up request passes on untouched and is never recorded or spoiled; a first
                // byte of 'B' means big-endian, and anything else means little-endian.
                FOrder.big = FToServer[0] == 'B';
            } else {
                // An optional compared with a byte is true only when it is set and equal;
                // returning false makes serve close both sockets before this request reaches the
                // server.
                if (FFaults.drop_at == FToServer[0])
                    return false;
                note_request(FToServer[0]);
                spoil_if_asked(size);
            }
            if (!send_all(FServer, FToServer.data(), size))
                return false;
            FToServer.erase(FToServer.begin(), FToServer.begin() + static_cast<std::ptrdiff_t>(size));
        }
        // Runs after each read; while the set-up request is still incomplete it records 0.
        note_unfinished();
        return true;
    }

    bool relay_from_server() {
        if (!receive(FServer, FToClient))
            return false;
        // With screens to hide, the server's bytes pile up until the whole set-up reply is here;
        // after it has been rewritten, they flow straight through.
        if (FFaults.hide_screens && !FSetUpAnswered) {
            if (!set_up_reply_complete())
                return true;
            hide_screens();
            FSetUpAnswered = true;
        }
        bool sent = send_all(FClient, FToClient.data(), FToClient.size());
        FToClient.clear();
        return sent;
    }

private:
    static bool receive(int fd, std::vector<uint8_t>& into) {
        uint8_t chunk[4096];
        ssize_t got;
        do
            got = recv(fd, chunk, sizeof chunk, 0);
        while (got < 0 && errno == EINTR);
        // Zero means the peer closed, and a negative result other than EINTR means an error;
        // either one ends the session.
        if (got <= 0)
            return false;
        into.insert(into.end(), chunk, chunk + got);
        return true;
    }

    // 0 while the first request (the set-up request, at the start) is
    // still incomplete.
    std::size_t whole_request_size() const {
        const uint8_t* data = FToServer.data();
        std::size_t available = FToServer.size();
        std::size_t size = 0;
        if (FRequests == 0) {
            if (available < 12)
                return 0;
            ByteOrder order{data[0] == 'B'};
            // 12 fixed bytes, then the authorisation name and data, each padded: lengths 18 and 16
            // at bytes 6 and 8 give 12 + 20 + 16 = 48.
            size = 12 + pad4(order.read16(data + 6)) + pad4(order.read16(data + 8));
        } else if (available >= 4 && FOrder.read16(data + 2) != 0) {
            // The length at byte 2 is in 4-byte units, so 3 means 12 bytes.
            size = 4 * FOrder.read16(data + 2);
        } else if (available >= 8) {
            size = 4 * FOrder.read32(data + 4);   // a big request
        }
        return size != 0 && available >= size ? size : 0;
    }

    void note_request(uint8_t opcode) {
        std::lock_guard<std::mutex> hold(FTrafficLock);
        FTraffic.opcodes.push_back(opcode);
    }

    void note_unfinished() {
        std::lock_guard<std::mutex> hold(FTrafficLock);
        FTraffic.unfinished_bytes = FRequests > 0 ? FToServer.size() : 0;
    }

    void spoil_if_asked(std::size_t size) {
        uint8_t opcode = FToServer[0];
        // Every request with this opcode is counted, so occurrence 2 means the second such
        // request.
        int occurrence = ++FSeen[opcode];
        for (const XRelay::Spoil& spoil : FFaults.spoiled_requests)
            if (spoil.opcode == opcode && spoil.occurrence == occurrence && size >= 8)
                std::memset(&FToServer[4], 0, 4);
    }

    bool set_up_reply_complete() const {
        // The length at byte 6 counts 4-byte units after the first 8 bytes. FOrder is already set
        // here, because the reply only follows the set-up request.
        return FToClient.size() >= 8 &&
               FToClient.size() >= 8 + 4 * FOrder.read16(FToClient.data() + 6);
    }

    // Keeps the fixed part, the vendor and the pixmap formats of an
    // accepted set-up, and drops the screens after them.
    void hide_screens() {
        // Only status 1, an accepted set-up, is rewritten; any other reply passes unchanged.
        if (FToClient[0] != 1)
            return;
        std::size_t vendor = FOrder.read16(FToClient.data() + 24);
        std::size_t formats = FToClient[29];
        // With a vendor length of 11 and 7 formats, kept is 40 + 12 + 56 = 108, and the new length
        // becomes (108 - 8) / 4 = 25.
        std::size_t kept = 40 + pad4(vendor) + 8 * formats;
        std::size_t whole = 8 + 4 * FOrder.read16(FToClient.data() + 6);
        // Byte 28 is the screen count.
        FToClient[28] = 0;
        FOrder.write16(FToClient.data() + 6, (kept - 8) / 4);
        FToClient.erase(FToClient.begin() + static_cast<std::ptrdiff_t>(kept),
                        FToClient.begin() + static_cast<std::ptrdiff_t>(whole));
    }

    int FClient;
    int FServer;
    const XRelay::Faults& FFaults;
    std::mutex& FTrafficLock;
    XRelay::ClientTraffic& FTraffic;
    std::vector<uint8_t> FToServer;
    std::vector<uint8_t> FToClient;
    ByteOrder FOrder;
    std::size_t FRequests = 0;   // the set-up request counts as the first
    std::map<uint8_t, int> FSeen;
    bool FSetUpAnswered = false;
};

}  // namespace

XRelay::XRelay(const bench::XServer& server, Faults faults)
    : FUpstream(server.display().substr(1)), FFaults(std::move(faults)) {
    FStop = eventfd(0, EFD_CLOEXEC);
    FListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FStop < 0 || FListener < 0)
        throw std::runtime_error("XRelay: no socket");
    // Far above the numbers that Xvfb picks for itself; another relay
    // that holds a number makes bind fail, and the next one is tried.
    for (int number = 6000 + getpid() % 2000; number < 9000; ++number) {
        socklen_t length = 0;
        sockaddr_un address = display_address(std::to_string(number), length);
        if (bind(FListener, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            // Appended: GCC 12 takes ":" + a string for an overlapping
            // copy in optimised builds and warns.
            FDisplay = std::string(":").append(std::to_string(number));
            break;
        }
    }
    if (FDisplay.empty() || listen(FListener, 4) != 0)
        throw std::runtime_error("XRelay: no display number");
    // Started last, once every member that serve reads is set.
    FThread = std::thread([this] { serve(); });
}

XRelay::~XRelay() {
    uint64_t one = 1;
    (void)!write(FStop, &one, sizeof one);
    FThread.join();
    close(FListener);
    close(FStop);
}

bench::Environment XRelay::environment() const {
    return bench::Environment::minimal().set("DISPLAY", FDisplay);
}

XRelay::ClientTraffic XRelay::client_traffic() const {
    std::lock_guard<std::mutex> hold(FTrafficLock);
    return FTraffic;
}

// One client, from its connection to the end of either side.
void XRelay::serve() {
    pollfd arrival[] = {{FListener, POLLIN, 0}, {FStop, POLLIN, 0}};
    while (poll(arrival, 2, -1) < 0 && errno == EINTR) {
    }
    // The stop wins even when a client is waiting too, and only one client is ever accepted.
    if (arrival[1].revents != 0)
        return;
    int client = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    int server = connect_to_display(FUpstream);
    Session session(client, server, FFaults, FTrafficLock, FTraffic);
    pollfd ends[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {FStop, POLLIN, 0}};
    // When either socket failed, the loop never runs and only the open one is closed.
    for (bool open = client >= 0 && server >= 0; open;) {
        if (poll(ends, 3, -1) < 0) {
            open = errno == EINTR;
            continue;
        }
        // The stop is checked before any data, so the destructor ends the loop even while traffic
        // flows.
        if (ends[2].revents != 0)
            break;
        if (ends[0].revents != 0)
            open = session.relay_from_client();
        // The server side is read only while the client side stays open.
        if (open && ends[1].revents != 0)
            open = session.relay_from_server();
    }
    if (client >= 0)
        close(client);
    if (server >= 0)
        close(server);
}

}  // namespace probes_test
