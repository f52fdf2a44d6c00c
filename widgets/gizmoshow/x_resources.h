/*
 * Owners for the connection and the graphics context. The connection is closed by its deleter, and
 * the graphics context is freed once, either by an explicit Free or by the destructor.
 */
#pragma once

#include <memory>
#include <xcb/xcb.h>

struct DisconnectFromX {
    void operator()(xcb_connection_t* connection) const noexcept { xcb_disconnect(connection); }
};

using XConnection = std::unique_ptr<xcb_connection_t, DisconnectFromX>;

// A graphics context freed with FreeGC, at the latest when this object goes.
class GraphicsContext {
public:
    GraphicsContext(xcb_connection_t* connection, xcb_gcontext_t id)
        : FConnection(connection), FId(id) {}
    ~GraphicsContext() { Free(); }
    GraphicsContext(GraphicsContext&& other) noexcept
        : FConnection(other.FConnection), FId(other.FId) {
        // Clearing the source's connection makes its destructor and Free do nothing, so the id is
        // freed only once.
        other.FConnection = nullptr;
    }
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;
    GraphicsContext& operator=(GraphicsContext&&) = delete;

    xcb_gcontext_t Id() const { return FId; }

    void Free() {
        if (FConnection == nullptr)
            return;
        xcb_free_gc(FConnection, FId);
        FConnection = nullptr;
    }

private:
    xcb_connection_t* FConnection;
    xcb_gcontext_t FId;
};
