#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bench {

// Reads a child's standard output and standard error apart, on a thread
// of its own, as the bytes arrive, and hands out whole lines.
class OutputCapture {
public:
    enum Stream { Out = 0, Err = 1 };

    // Takes ownership of the two read ends.
    OutputCapture(int out_fd, int err_fd);
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Waits for a line on `stream` after the lines matched by earlier
    // waits that satisfies `matches`; the line, or nullopt on time-out.
    template <typename Match>
    std::optional<std::string> wait_for(Stream stream, Match matches,
                                        std::chrono::milliseconds timeout);
    // Returns once every byte written before the call has been read.
    void drain(std::chrono::milliseconds timeout);

    std::vector<std::string> lines(Stream stream) const;
    std::string text(Stream stream) const;

private:
    struct Buffer {
        std::string text;
        std::string partial;
        std::vector<std::string> lines;
        size_t matched = 0;
        bool ended = false;
    };

    void read_loop();
    bool read_available(int index);
    void take_bytes(Buffer& buffer, const char* bytes, size_t count);
    void wake();

    int FFds[2];
    int FWake = -1;
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    Buffer FBuffers[2];
    unsigned FDrainsAsked = 0, FDrainsDone = 0;
    bool FStopping = false;
    std::thread FReader;
};

template <typename Match>
std::optional<std::string> OutputCapture::wait_for(Stream stream, Match matches,
                                                   std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(FMutex);
    Buffer& buffer = FBuffers[stream];
    size_t next = buffer.matched;
    for (;;) {
        for (; next < buffer.lines.size(); ++next)
            if (matches(std::string_view(buffer.lines[next]))) {
                buffer.matched = next + 1;
                return buffer.lines[next];
            }
        if (buffer.ended)
            return std::nullopt;
        if (FChanged.wait_until(lock, deadline) == std::cv_status::timeout &&
            next == buffer.lines.size())
            return std::nullopt;
    }
}

}  // namespace bench
