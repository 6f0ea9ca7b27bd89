// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/IconTables.h"

#include "res/ResourceIds.h"

const IconSet kIconSets[kIconSetCount] = {
    {"Rund-Grün", IDI_ROUND_GREEN_OFF, IDI_ROUND_GREEN_ON},
    {"Rund-Gelb", IDI_ROUND_YELLOW_OFF, IDI_ROUND_YELLOW_ON},
    {"Rund-Rot", IDI_ROUND_RED_OFF, IDI_ROUND_RED_ON},
    {"Rechteck-Grün", IDI_RECT_GREEN_OFF, IDI_RECT_GREEN_ON},
    {"Rechteck-Gelb", IDI_RECT_YELLOW_OFF, IDI_RECT_YELLOW_ON},
    {"Rechteck-Rot", IDI_RECT_RED_OFF, IDI_RECT_RED_ON},
};

const MainIconEntry kMainIcons[kMainIconCount] = {
    {"Lupe-Port", IDI_MAIN},
    {"Hacke-Port", IDI_PICK},
    {"Lauscher", IDI_EAR},
    {"Gabelschlüssel", IDI_WRENCH},
    {"Smily1", IDI_SMILEY1},
    {"Smyly2", IDI_SMILEY2},
    {"Rund-Grün-ein", IDI_ROUND_GREEN_ON},
    {"Rund-Grün-aus", IDI_ROUND_GREEN_OFF},
    {"Rund-Gelb-ein", IDI_ROUND_YELLOW_ON},
    {"Rund-Gelb-aus", IDI_ROUND_YELLOW_OFF},
    {"Rund-Rot-ein", IDI_ROUND_RED_ON},
    {"Rund-Rot-aus", IDI_ROUND_RED_OFF},
    {"Rechteck-Grün-ein", IDI_RECT_GREEN_ON},
    {"Rechteck-Grün-aus", IDI_RECT_GREEN_OFF},
    {"Rechteck-Gelb-ein", IDI_RECT_YELLOW_ON},
    {"Rechteck-Gelb-aus", IDI_RECT_YELLOW_OFF},
    {"Rechteck-Rot-ein", IDI_RECT_RED_ON},
    {"Rechteck-Rot-aus", IDI_RECT_RED_OFF},
};

const ImageFile kImageFiles[kImageFileCount] = {
    {IDI_MAIN, "magnifier-port"},
    {IDI_ROUND_YELLOW_OFF, "round-yellow-off"},
    {IDI_ROUND_YELLOW_ON, "round-yellow-on"},
    {IDI_ROUND_GREEN_OFF, "round-green-off"},
    {IDI_ROUND_GREEN_ON, "round-green-on"},
    {IDI_ROUND_RED_OFF, "round-red-off"},
    {IDI_ROUND_RED_ON, "round-red-on"},
    {IDB_ABOUT, "circuit-board"},
    {IDI_SMILEY1, "smiley-1"},
    {IDI_SMILEY2, "smiley-2"},
    {IDI_EAR, "ear"},
    {IDI_PICK, "pick"},
    {IDI_WRENCH, "wrench"},
    {IDI_RECT_GREEN_ON, "rectangle-green-on"},
    {IDI_RECT_RED_ON, "rectangle-red-on"},
    {IDI_RECT_GREEN_OFF, "rectangle-green-off"},
    {IDI_RECT_RED_OFF, "rectangle-red-off"},
    {IDI_RECT_YELLOW_OFF, "rectangle-yellow-off"},
    {IDI_RECT_YELLOW_ON, "rectangle-yellow-on"},
};

const char* ImageFileName(int id) {
    for (const ImageFile& f : kImageFiles)
        if (f.id == id) return f.file;
    return nullptr;
}
