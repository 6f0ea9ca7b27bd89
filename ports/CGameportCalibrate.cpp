#include "ports/CGameportCalibrate.h"
