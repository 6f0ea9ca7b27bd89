// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The icon choices offered for the registers and the main window, in the
// order their index is saved.

struct IconSet {
    const char* name;
    int off;
    int on;
};
constexpr int kIconSetCount = 6;
extern const IconSet kIconSets[kIconSetCount];

struct MainIconEntry {
    const char* name;
    int icon;
};
constexpr int kMainIconCount = 18;
extern const MainIconEntry kMainIcons[kMainIconCount];

// The drawing of each icon and bitmap number: res/icons/<file>.svg.
struct ImageFile {
    int id;
    const char* file;
};
constexpr int kImageFileCount = 19;
extern const ImageFile kImageFiles[kImageFileCount];
// nullptr for a number that has no drawing.
const char* ImageFileName(int id);
