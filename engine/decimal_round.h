// Numbers written by the format codes: rounded half away from zero on the decimal digits of
// the value as it was written, the same in code templates and in forms.
#pragma once
#include <string>

namespace engine {

// x with `decimals` decimals (negative: up to six, trailing zeros and point dropped), laid
// out as the C library's fixed format does, but rounded half away from zero on the shortest
// decimal form of x: 0.125 gives 0.13, 2.5 gives 3, -2.5 gives -3 and 1.005 gives 1.01.
void decimal_round_text(double x, int decimals, std::string& out);

}  // namespace engine
