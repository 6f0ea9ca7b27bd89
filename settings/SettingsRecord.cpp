#include "settings/SettingsRecord.h"

#include "res/Resource.h"

SettingsRecord SettingsRecord::Defaults() {
    SettingsRecord r;
    r.DefaultPatternDuration = 500;
    r.DefaultPatternCriterion = 0;
    r.DefaultProtocolDuration = 10;
    r.DefaultProtocolCriterion = 0;
    r.DefaultProtocolCycleMs = 100;
    r.GameportAddresses = "513 544 ";
    r.LptAddresses = "632 888 908 956 ";
    r.PauseMs = 1;
    r.GameportLoopLimit = 10000000;
    for (double& c : r.GameportCalibration) c = 0.00075;
    r.IconRegister1 = 0;
    r.IconRegister3 = 1;
    r.IconGameport = 2;
    r.MainIcon = 0;
    return r;
}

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
