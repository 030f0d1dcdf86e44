// Two-dimensional bar codes of a form: QR Code ("Q", GS1 "q"), Data Matrix ("M", GS1 "m")
// and PDF417 ("P"), encoded by the platform's 2D encoder and drawn here module by module.
#pragma once
#include "output/form_render.h"

namespace output {

// True when the type is one of the 2D kinds (whether or not its data could be drawn).
bool fr_is_2d(char type);
// Draws the symbol with the top-left corner of its quiet zone at (x, y); false for a type
// that is not a 2D kind. Data that does not fit the symbology is logged and draws nothing.
bool fr_draw_2d(PrintDevice& d, int x, int y, const BarcodeQueueItem& node);

}  // namespace output
