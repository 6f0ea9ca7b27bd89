#include "settings/CEinstellungen.h"
