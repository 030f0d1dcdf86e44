// The main window "Brindlemarch": the frame of the setup window.
#pragma once

// Shows the main window and runs its loop until the window closes; returns 0.
int setup_run_main_window();
