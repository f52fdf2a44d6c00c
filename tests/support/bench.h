#pragma once

// The test bench: real X servers, a real window manager, real input and a
// private session bus for the kit's suites. Include this one header.
//
//   bench::XServer server;                       // private Xvfb, :N
//   bench::WindowManager wm(server);             // openbox, ready to manage
//   bench::Program prog(bench::program_path("gizmoshow"),
//                       bench::Environment::for_display(server));
//   prog.wait_for_line("Entering event loop");
//   bench::XClient x(server);
//   xcb_window_t w = x.wait_for_window_of(prog.pid());
//   x.click(w, 10, 10);
//
// Every wait is bounded by a generous time-out and returns or throws when
// its condition holds or fails; nothing sleeps for a fixed time.

#include "environment.h"
#include "pid_namespace.h"
#include "private_tmpfs.h"
#include "program.h"
#include "reference_drawing.h"
#include "session_bus.h"
#include "window_manager.h"
#include "x_client.h"
#include "x_server.h"
