// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers of dialogs, controls, menu commands, icons and timers. Fixed:
// files and users' habits depend on none of them, but every handler
// addresses its controls through these names.

// dialogs, menu, strings, bitmaps
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_MAIN = 102;
constexpr int IDD_CALIBRATE = 151;
constexpr int IDD_SETTINGS = 152;
constexpr int IDD_TIMING_DIAGRAM = 170;
constexpr int IDD_CIRCUIT_CHECK = 171;
constexpr int IDD_PATTERN_EDITOR = 172;
constexpr int IDD_CONNECTION = 173;
constexpr int IDR_MAINMENU = 129;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDB_ABOUT = 140;

// icons
constexpr int IDI_MAIN = 128;
constexpr int IDI_ROUND_YELLOW_OFF = 133, IDI_ROUND_YELLOW_ON = 134;
constexpr int IDI_ROUND_GREEN_OFF = 135, IDI_ROUND_GREEN_ON = 136;
constexpr int IDI_ROUND_RED_OFF = 137, IDI_ROUND_RED_ON = 138;
constexpr int IDI_SMILEY1 = 141, IDI_SMILEY2 = 142, IDI_EAR = 143, IDI_PICK = 144, IDI_WRENCH = 145;
constexpr int IDI_RECT_GREEN_ON = 148, IDI_RECT_RED_ON = 150, IDI_RECT_GREEN_OFF = 154, IDI_RECT_RED_OFF = 156;
constexpr int IDI_RECT_YELLOW_OFF = 159, IDI_RECT_YELLOW_ON = 160;

// menu commands and system menu
constexpr int ID_PROGRAM_EXIT = 32771;
constexpr int ID_SETTINGS_RESET = 32773;
constexpr int ID_HELP_ABOUT = 32775;
constexpr int ID_SETTINGS_EDIT = 32778;
constexpr int ID_SETTINGS_DEFAULTS = 32779;
constexpr int ID_PROTOCOL_TIMING = 32780;
constexpr int ID_PROTOCOL_VCD = 32781;
constexpr int ID_PROTOCOL_CHECK = 32782;
constexpr int ID_PROTOCOL_VCD_VECTORS = 32783;
constexpr int ID_PATTERN_EDIT = 32784;
constexpr int ID_SETTINGS_CONNECTION = 32785;
constexpr unsigned IDM_ABOUTBOX = 16;

// timers of the main dialog
constexpr int ID_TIMER_PATTERN_STEP = 1;
constexpr int ID_TIMER_PATTERN_DURATION = 2;
constexpr int ID_TIMER_PROTOCOL_CYCLE = 3;
constexpr int ID_TIMER_PROTOCOL_DURATION = 4;
constexpr int ID_TIMER_CHECK = 5;  // the circuit check's next line

// ---- main dialog 102 ----
constexpr int IDC_PROTOCOL_LIST = 1000;
constexpr int IDC_PATTERN_LOAD = 1021;
constexpr int IDC_PATTERN_CREATE = 1022;
constexpr int IDC_PATTERN_DURATION = 1023;
constexpr int IDC_PATTERN_CRITERION = 1024;
constexpr int IDC_PATTERN_LIMITED = 1025;
constexpr int IDC_PATTERN_ENDLESS = 1026;
constexpr int IDC_PATTERN_RUN = 1027;
constexpr int IDC_PATTERN_STOP = 1028;
constexpr int IDC_MODE_OFF = 1031;
constexpr int IDC_PATTERN_STATUS = 1032;
constexpr int IDC_PROTOCOL_STATUS = 1033;
constexpr int IDC_LPT_ADDRESS = 1034;
constexpr int IDC_PROTOCOL_CREATE = 1035;
constexpr int IDC_GAMEPORT_ADDRESS = 1036;
constexpr int IDC_PROTOCOL_RUN = 1039;
constexpr int IDC_PROTOCOL_WITHOUT_PATTERN = 1040;
constexpr int IDC_PROTOCOL_WITH_PATTERN = 1041;
constexpr int IDC_PROTOCOL_DURATION = 1042;
constexpr int IDC_PROTOCOL_CRITERION = 1043;
constexpr int IDC_PROTOCOL_STOP = 1044;
constexpr int IDC_MODE_AUTOMATIC = 1048;
constexpr int IDC_MODE_MANUAL = 1049;
constexpr int IDC_A3_BIT0 = 1050;  // 1050..1053
constexpr int IDC_A1_BIT0 = 1054;  // 1054..1061
constexpr int IDC_PATTERN_LABEL = 1067;
constexpr int IDC_PROTOCOL_SYNCHRONOUS = 1069;
constexpr int IDC_PROTOCOL_OWN_CYCLE = 1070;
constexpr int IDC_PROTOCOL_CYCLE = 1071;
constexpr int IDC_PROTOCOL_RECORDING_LABEL = 1072;
constexpr int IDC_PROTOCOL_LONG_LABEL = 1073;
constexpr int IDC_PROTOCOL_CYCLE_LABEL = 1074;
constexpr int IDC_LIST_SAVE = 1075;
constexpr int IDC_LIST_SAVE_AS = 1076;
constexpr int IDC_E_PANEL = 1081;
constexpr int IDC_LIST_CLEAR = 1082;
constexpr int IDC_SIMULATE = 1098;
constexpr int IDC_VIEWER_PREVIOUS = 1100;
constexpr int IDC_VIEWER_NEXT = 1101;
constexpr int IDC_VIEWER_LOAD = 1116;
constexpr int IDC_VIEWER_FIRST = 1117;
constexpr int IDC_VIEWER_LAST = 1118;
constexpr int IDC_SHOWN_REG1 = 1119;
constexpr int IDC_SHOWN_REG3 = 1120;
constexpr int IDC_SHOWN_GAMEPORT = 1121;
constexpr int IDC_LABEL_REG1 = 1122;
constexpr int IDC_LABEL_REG3 = 1123;
constexpr int IDC_LABEL_REG13 = 1124;
constexpr int IDC_LABEL_GAMEPORT = 1125;
constexpr int IDC_INVERT_ALL_OUTPUTS = 1126;
constexpr int IDC_SHOWN_REG13 = 1127;
constexpr int IDC_INVERT_ALL_INPUTS = 1128;
constexpr int IDC_LIST_SUPPRESSED = 1129;
constexpr int IDC_A_PANEL = 1130;
constexpr int IDC_INVERT_INPUT_BIT0 = 1146;  // 1146..1153

// E1 bit buttons, bit 0 first
constexpr int kE1Buttons[8] = {1063, 1064, 1066, 1068, 1077, 1078, 1079, 1080};
// output inversion boxes: A1 bits 0..7, then A3 bits 0..3
constexpr int kOutputInvertBoxes[12] = {1131, 1132, 1133, 1135, 1136, 1139, 1140, 1141, 1142, 1143, 1144, 1145};

// ---- calibration dialog 151 ----
constexpr int IDC_CAL_UPDATE = 1097;
// per axis X1, Y1, X2, Y2: largest, midpoint, smallest, current
constexpr int kCalMax[4] = {1085, 1089, 1093, 1101};
constexpr int kCalMid[4] = {1086, 1091, 1095, 1103};
constexpr int kCalMin[4] = {1087, 1090, 1094, 1102};
constexpr int kCalCur[4] = {1088, 1092, 1096, 1104};

// ---- settings dialog 152 ----
constexpr int IDC_SET_PAUSE = 1042;
constexpr int IDC_SET_MAIN_ICON = 1101;
constexpr int IDC_SET_ICON_REG1 = 1102;
constexpr int IDC_SET_ICON_REG3 = 1103;
constexpr int IDC_SET_ICON_GAMEPORT = 1104;
constexpr int IDC_SET_LOOP_LIMIT = 1105;
constexpr int IDC_SET_LPT_ADDRESSES = 1106;
constexpr int IDC_SET_PATTERN_DURATION = 1107;
constexpr int IDC_SET_GAMEPORT_ADDRESSES = 1108;
constexpr int IDC_SET_PATTERN_CRITERION = 1109;
constexpr int IDC_SET_PROTOCOL_DURATION = 1110;
constexpr int IDC_SET_PROTOCOL_CRITERION = 1111;
constexpr int IDC_SET_PROTOCOL_CYCLE = 1112;
constexpr int IDC_SET_CALIBRATE = 1036;

// ---- timing diagram 170 ----
constexpr int IDC_TIMING_DIAGRAM = 1200;
constexpr int IDC_TIMING_SAVE_IMAGE = 1201;
// ---- circuit check window 171 ----
constexpr int IDC_CHECK_LIST = 1300;
constexpr int IDC_CHECK_SUMMARY = 1301;
constexpr int IDC_CHECK_ONLY_DIFFERING = 1302;
constexpr int IDC_CHECK_PERIOD = 1303;
constexpr int IDC_CHECK_PERIOD_LABEL = 1304;
constexpr int IDC_CHECK_START = 1305;
constexpr int IDC_CHECK_STOP = 1306;
constexpr int IDC_CHECK_SAVE_AS = 1307;
constexpr int IDC_CHECK_STATUS = 1308;

// ---- pattern editor 172 ----
constexpr int IDC_EDITOR_TABLE = 1400;
constexpr int IDC_EDITOR_PROBLEM = 1402;
constexpr int IDC_EDITOR_OPEN = 1403;
constexpr int IDC_EDITOR_SAVE_AS = 1404;
constexpr int IDC_EDITOR_HAND_OVER = 1405;
constexpr int IDC_EDITOR_ADD_ROW = 1406;
constexpr int IDC_EDITOR_INSERT_ROW = 1407;
constexpr int IDC_EDITOR_REMOVE_ROWS = 1408;
constexpr int IDC_EDITOR_MOVE_UP = 1409;
constexpr int IDC_EDITOR_MOVE_DOWN = 1410;
constexpr int IDC_EDITOR_COPY = 1411;
constexpr int IDC_EDITOR_PASTE = 1412;
constexpr int IDC_EDITOR_UNDO = 1413;
constexpr int IDC_EDITOR_REDO = 1414;
constexpr int IDC_EDITOR_FILE = 1415;
constexpr int IDC_EDITOR_PREVIEW = 1419;

// ---- connection window 173 ----
constexpr int IDC_CONN_PC_PORTS = 1500;  // the kinds: one radio group
constexpr int IDC_CONN_ARDUINO = 1501;
constexpr int IDC_CONN_GPIO = 1502;
constexpr int IDC_CONN_DEVICE_LABEL = 1503;
constexpr int IDC_CONN_DEVICE = 1504;
constexpr int IDC_CONN_CHIP_LABEL = 1505;
constexpr int IDC_CONN_CHIP = 1506;
constexpr int IDC_CONN_REFRESH = 1507;
constexpr int IDC_CONN_MAPPING = 1508;
constexpr int IDC_CONN_HINT = 1509;
constexpr int IDC_CONN_DEFAULTS = 1510;
constexpr int IDC_CONN_TEST = 1511;
constexpr int IDC_CONN_SIMULATION = 1512;  // a kind, after the first three
constexpr int IDC_CONN_DESIGN_LABEL = 1513;
constexpr int IDC_CONN_DESIGN = 1514;
constexpr int IDC_CONN_DESIGN_CHOOSE = 1515;
constexpr int IDC_CONN_DESIGN_VCD = 1516;
