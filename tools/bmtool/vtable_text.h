// What the bmtool commands read from their files: the whole file, and the first vtable
// element of a text (which may be a whole job document) with the table's name.
#pragma once
#include <string>

bool read_bytes(const std::string& path, std::string& out);
// The element from "<vtable" to "</vtable>" and its name attribute ("data" without one).
bool find_vtable(const std::string& text, std::string& element, std::string& name);
