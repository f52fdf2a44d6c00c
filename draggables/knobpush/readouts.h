#pragma once

#include <cstdint>

// The actions of knobpush's three controls: each shows its control's
// position as a percentage of the main window's size in a read-out along
// the top edge of the window.
namespace knobpush {

void x_y(int32_t b_id);   // free button: "xy:<x%>,<y%>"
void x(int32_t b_id);     // horizontal slider: "x:<x%>"
void y(int32_t b_id);     // vertical slider: "y:<y%>"

}  // namespace knobpush
