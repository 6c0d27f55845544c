#pragma once
// The start-up loading screen as the shell shows it: one frame per status line.

// Shows text and the progress fraction on the loading screen (made on the first call) for one
// interface frame, then puts back the screen and window state it found.
void plot_init_lights_v11(const char* text, float fraction);
