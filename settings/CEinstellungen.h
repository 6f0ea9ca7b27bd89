#pragma once
#include "platform/Dialog.h"
