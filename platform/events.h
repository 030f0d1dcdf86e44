// The message loop: one-shot timers, running and quitting the loop, pumping pending events.
// The loop is our own until a window, a box or a drawing surface needs Qt; then the Qt
// module is loaded, its application object made, and the loop is Qt's from there on.
#pragma once
#include <functional>

namespace platform {

// Prepares the loop once. Without DISPLAY and WAYLAND_DISPLAY the offscreen platform is
// chosen for Qt, so jobs run on machines without a desktop.
void ev_init(int argc, char** argv);
bool ev_ready();

struct Gui;
// Loads the Qt module and makes the application object (once); the pending timers move to
// its loop. Null when Qt cannot be had.
Gui* ev_start_gui();
// True when no display is reachable (the offscreen platform is in use).
bool ev_headless();

// Starts a one-shot timer; returns its id (> 0).
int ev_single_shot(int milliseconds, std::function<void()> callback);
void ev_kill_timer(int id);

// Runs the loop until ev_quit; returns the code given to ev_quit.
int ev_run();
void ev_quit(int code);

// Destroys the application object, when there is one (before the program returns).
void ev_shutdown();

// Handles the events that are waiting and returns at once when none are.
void ev_pump_one();

}  // namespace platform

namespace platform {
// Calls callback on the loop when the process is asked to terminate (SIGTERM, SIGINT):
// the window is closed as if its user had closed it.
void ev_on_terminate(std::function<void()> callback);
}  // namespace platform
