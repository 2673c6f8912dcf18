#pragma once
// The file name Lumaret takes from its command line.

#include <string>

/// The first argument of a command line (without the program's name, as WinMain gets
/// it); further arguments are ignored. An argument runs to the first blank or tab outside
/// double quotes. One that begins with a double quote loses its first and its last
/// character, the last being taken for the closing quote (so an unclosed quote costs the
/// name its last character, and a lone quote leaves the empty name). No argument: "".
std::string CommandLineFileName(const char *commandLine);
