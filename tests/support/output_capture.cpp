/*
 * Runs a reader thread that polls the two pipe read ends and an eventfd, appends what arrives to
 * one buffer per stream under FMutex, and cuts it into lines, notifying FChanged for waiters.
 * drain() works by tickets: a caller raises FDrainsAsked and wakes the thread, which records the
 * count it saw as FDrainsDone only after reading both streams until they are empty. The destructor
 * sets FStopping, wakes the thread and joins it before it closes the descriptors.
 */
#include "output_capture.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace bench {

OutputCapture::OutputCapture(int out_fd, int err_fd) : FFds{out_fd, err_fd} {
    // Non-blocking ends let read_available read until EAGAIN without stalling the thread.
    for (int fd : FFds)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // poll waits without a time limit, so this eventfd is how other threads interrupt it.
    FWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    FReader = std::thread([this] { read_loop(); });
}

OutputCapture::~OutputCapture() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    wake();
    // Joined before closing, so the thread never reads a closed descriptor.
    FReader.join();
    for (int fd : FFds)
        if (fd >= 0)
            close(fd);
    close(FWake);
}

void OutputCapture::wake() {
    // Each write adds 1 to the eventfd counter, so several wakes are taken by a single read.
    uint64_t one = 1;
    (void)!write(FWake, &one, sizeof one);
}

void OutputCapture::drain(std::chrono::milliseconds timeout) {
    std::unique_lock lock(FMutex);
    // If tickets 3 and 4 are both asked before the thread snapshots FDrainsAsked as 4, one pass
    // satisfies both.
    unsigned ticket = ++FDrainsAsked;
    lock.unlock();
    wake();
    lock.lock();
    // A time-out returns silently, as does a stop.
    FChanged.wait_for(lock, timeout, [&] { return FDrainsDone >= ticket || FStopping; });
}

void OutputCapture::read_loop() {
    for (;;) {
        struct pollfd entries[3] = {{FWake, POLLIN, 0}, {FFds[0], POLLIN, 0}, {FFds[1], POLLIN, 0}};
        {
            std::lock_guard lock(FMutex);
            // poll ignores a negative descriptor; an ended stream left in would keep poll
            // returning at once.
            for (int i = 0; i < 2; ++i)
                if (FBuffers[i].ended)
                    entries[i + 1].fd = -1;
            if (FStopping)
                return;
        }
        // EINTR just loops; any other poll failure ends the thread.
        if (poll(entries, 3, -1) < 0 && errno != EINTR)
            return;
        if (entries[0].revents) {
            // Reading resets the counter, so poll does not wake again for the same wakes.
            uint64_t count;
            (void)!read(FWake, &count, sizeof count);
        }
        unsigned asked;
        {
            std::lock_guard lock(FMutex);
            // The snapshot is taken before reading: drains asked later may need bytes this pass
            // misses, so they wait for the next one.
            asked = FDrainsAsked;
        }
        // Read both streams until they are empty: what a drain waits for
        // has been written before it was asked.
        for (int i = 0; i < 2; ++i)
            if (entries[i + 1].fd >= 0)
                read_available(i);
        std::lock_guard lock(FMutex);
        FDrainsDone = asked;
        FChanged.notify_all();
    }
}

bool OutputCapture::read_available(int index) {
    char chunk[4096];
    for (;;) {
        ssize_t got = read(FFds[index], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        std::lock_guard lock(FMutex);
        Buffer& buffer = FBuffers[index];
        if (got > 0) {
            take_bytes(buffer, chunk, static_cast<size_t>(got));
            continue;
        }
        // End of file, or an error other than EAGAIN, ends the stream; an unfinished last line is
        // still kept.
        if (got == 0 || errno != EAGAIN) {
            if (!buffer.partial.empty())
                buffer.lines.push_back(std::move(buffer.partial));
            buffer.partial.clear();
            buffer.ended = true;
        }
        return got != 0;
    }
}

void OutputCapture::take_bytes(Buffer& buffer, const char* bytes, size_t count) {
    // text keeps the raw bytes; lines lose the '\n'. "a\nb" gives the line "a" and leaves "b"
    // partial.
    buffer.text.append(bytes, count);
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            buffer.lines.push_back(std::move(buffer.partial));
            buffer.partial.clear();
        } else {
            buffer.partial += bytes[i];
        }
    }
    // Callers already hold FMutex.
    FChanged.notify_all();
}

std::vector<std::string> OutputCapture::lines(Stream stream) const {
    std::lock_guard lock(FMutex);
    return FBuffers[stream].lines;
}

std::string OutputCapture::text(Stream stream) const {
    std::lock_guard lock(FMutex);
    return FBuffers[stream].text;
}

}  // namespace bench
