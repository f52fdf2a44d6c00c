#pragma once

#include <cstdint>
#include <string_view>
#include <xcb/xcb.h>

#include "object.h"

// A window to draw in, over a connection of its own. It narrates its work
// on standard output, checks the requests whose outcome matters and
// flushes after every drawing, so that a run reads as a trace of what
// reached the server.
class TXcbwin : public TObject {
public:
    // Ends the process with exit code 1 when no display can be opened.
    explicit TXcbwin(bool AShowInfo);
    // Closes the connection only while a window is open on it.
    ~TXcbwin() override;

    TXcbwin(const TXcbwin&) = delete;
    TXcbwin& operator=(const TXcbwin&) = delete;

    void Disconnect();
    void CreateWindow(uint16_t AWidth, uint16_t AHeight);
    xcb_gcontext_t CreateGraphicsContext(uint32_t AColor);
    void Clear();
    void SetColor(uint8_t ARed, uint8_t AGreen, uint8_t ABlue);
    void SetForeground(uint32_t AColor);

    void DrawPoint(int16_t AX, int16_t AY);
    void DrawLine(int16_t AX1, int16_t AY1, int16_t AX2, int16_t AY2);
    void DrawRectangle(int16_t AX, int16_t AY, uint16_t AWidth, uint16_t AHeight);
    void FillRectangle(uint16_t AX, uint16_t AY, uint16_t AWidth, uint16_t AHeight);
    void DrawEllipse(int16_t AX, int16_t AY, uint16_t AWidth, uint16_t AHeight);
    void FillEllipse(int16_t AX, int16_t AY, uint16_t AWidth, uint16_t AHeight);
    // A text longer than one request carries goes on piece after piece
    // along the baseline, as far as an x coordinate can name.
    void DrawText(int16_t AX, int16_t AY, std::string_view AText);
    void Flush();

    // Waits for events until a key is pressed or the connection breaks.
    void Run();
    // Handles one queued event, if any, without waiting.
    void ProcessPendingEvent();

private:
    // Waits for the server's verdict on a checked request; a refusal, or a
    // connection that broke before the verdict, is told on `ALine` and
    // otherwise changes nothing.
    void ReportIfRefused(xcb_void_cookie_t ACookie, std::string_view ALine);
    void HandleEvent(const xcb_generic_event_t& AEvent);
    int32_t TextWidth(std::string_view AText);

    xcb_connection_t* FConnection = nullptr;
    xcb_screen_t* FScreen = nullptr;
    xcb_window_t FWindow = 0;
    bool FClosed = true;
    uint16_t FWidth = 0;
    uint16_t FHeight = 0;
    bool FShowInfo = false;
    xcb_colormap_t FColormap = 0;
    xcb_gcontext_t FGc = 0;
    uint32_t FForeground = 0;
};
