// The body of a job start, run once from the first loop's timer.
#pragma once

namespace core {

// Returns 0 when the program should end (a job ran, or nothing is to be done) and 1 when
// the setup window should open.
int job_sequence();

}  // namespace core
