// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parts of a path as the file dialogs report them ('/' separates folders),
// and the rule by which a file dialog adds its default extension.
#include <string>
#include <string_view>

// Up to and including the last '/'; empty when there is none.
std::string PathFolder(std::string_view path);
// After the last '/'.
std::string PathFileName(std::string_view path);
// The file name without its extension ("Versuch" for ".../Versuch.prt").
std::string PathFileTitle(std::string_view path);
// After the last point of the file name; empty when it has none.
std::string PathExtension(std::string_view path);
// The path without the extension of its file name (and without its point).
std::string PathWithoutExtension(std::string_view path);
// Whether the file name's extension is ext, compared without regard to case
// (ASCII letters only, as the extensions the program asks for).
bool HasExtension(std::string_view path, std::string_view ext);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// A file name typed without any point gets "." + defaultExt; a name with a
// point (even a trailing one) is taken as typed.
std::string WithDefaultExtension(std::string_view path, std::string_view defaultExt);
