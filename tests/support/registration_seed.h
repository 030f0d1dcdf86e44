// The file-type registration as a fresh home for end-to-end runs needs it: in place for the
// built program, so that a start with a job runs the job instead of registering first.
#pragma once
#include <string>

namespace bmtest {
// Writes the registry store of home (home/.config/brindlemarch/registry) with the
// registration of program (default: the built brindlemarch, by its real path).
void seed_registration(const std::string& home, const std::string& program = {});
// Removes the store, as on a machine where the program never ran.
void clear_registration(const std::string& home);
}  // namespace bmtest
