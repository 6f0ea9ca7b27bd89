// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The empty pattern form, an Excel 97-2003 workbook (res/PatternForm.xls,
// made by tools/make-pattern-form.py), compiled in by CMake.
#include <cstddef>

extern const unsigned char PatternFormTemplate[];
extern const std::size_t PatternFormTemplateSize;
