#include "res/IconTables.h"

#include "res/Resource.h"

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
