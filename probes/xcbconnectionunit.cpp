/*
 * Opens a connection to the default X display, takes the first screen of its set-up and prints
 * that screen's fields, narrating each step. Connect fills FConnection and FScreen, and both
 * outcomes are the one-byte kSuccess or kFailure. PrintScreenInfo reads FScreen, so it runs only
 * after Connect has found a screen. Disconnect closes FConnection.
 */
#include "xcbconnectionunit.h"

#include <cinttypes>
#include <clocale>

#include "output.h"

uint8_t TXCBConnection::Connect() {
    write_line("Setting locale...");
    // The empty locale name takes the settings from the environment instead of keeping the default
    // C locale.
    std::setlocale(LC_ALL, "");

    write_line("Connecting to X server...");
    FConnection = xcb_connect(nullptr, nullptr);
    // xcb_connect hands back a connection object even when it fails, so only this check tells.
    // FConnection then still holds that object, and Disconnect closes it.
    if (xcb_connection_has_error(FConnection)) {
        write_line("Error: Unable to connect to X server");
        return kFailure;
    }
    write_linef("Connected to X server. FConnection = %" PRIuPTR,
                reinterpret_cast<uintptr_t>(FConnection));

    write_line("Getting screen...");
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(FConnection));
    // An empty list of roots still yields a pointer, just past the set-up's
    // other data; only the count tells that there is no screen.
    FScreen = roots.rem > 0 ? roots.data : nullptr;
    if (FScreen == nullptr) {
        write_line("Error: Unable to get screen");
        return kFailure;
    }

    write_line("Screen obtained.");
    PrintScreenInfo();
    return kSuccess;
}

// Dereferences FScreen without a check, so it needs a successful Connect first.
void TXCBConnection::PrintScreenInfo() {
    write_linef("root = %" PRIu32, FScreen->root);
    write_linef("default_colormap = %" PRIu32, FScreen->default_colormap);
    write_linef("white_pixel = %" PRIu32, FScreen->white_pixel);
    write_linef("black_pixel = %" PRIu32, FScreen->black_pixel);
    write_linef("current_input_masks = %" PRIu32, FScreen->current_input_masks);
    // Narrower fields are widened to unsigned so that each argument matches %u.
    write_linef("width_in_pixels = %u", unsigned{FScreen->width_in_pixels});
    write_linef("height_in_pixels = %u", unsigned{FScreen->height_in_pixels});
    write_linef("width_in_millimeters = %u", unsigned{FScreen->width_in_millimeters});
    write_linef("height_in_millimeters = %u", unsigned{FScreen->height_in_millimeters});
    write_linef("min_installed_maps = %u", unsigned{FScreen->min_installed_maps});
    write_linef("max_installed_maps = %u", unsigned{FScreen->max_installed_maps});
    write_linef("root_visual = %" PRIu32, FScreen->root_visual);
    write_linef("backing_stores = %u", unsigned{FScreen->backing_stores});
    // The protocol carries a Boolean in a whole byte; anything but 0 is true.
    write_linef("save_unders = %u", FScreen->save_unders ? 1u : 0u);
    write_linef("root_depth = %u", unsigned{FScreen->root_depth});
    write_linef("allowed_depths_len = %u", unsigned{FScreen->allowed_depths_len});
}

uint8_t TXCBConnection::Disconnect() {
    write_line("Disconnecting...");
    xcb_disconnect(FConnection);
    return kSuccess;
}
