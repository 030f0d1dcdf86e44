// The main window "Brindlemarch": the frame of the setup window around the setup panel.
#pragma once

// Shows the main window with its setup panel and runs its loop until the window closes;
// returns 0.
int setup_run_main_window();
