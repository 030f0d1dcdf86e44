// The installation settings: "Name=value" lines of "brindlemarch.conf" in the installation's
// settings folder ("ETC:": beside the program in the build, /etc/brindlemarch/ once
// installed). Lines that begin with "#" are comments; a setting left out has its default.
#pragma once
#include <string>
#include <string_view>

// The settings file as a logical path.
inline constexpr const char* kInstallSettingsFile = "ETC:brindlemarch.conf";

// The value of the first line "name=value" (the name compared exactly), blanks around the
// value removed; empty when the file or the line is missing.
std::string install_setting(std::string_view name);
