// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/Dialog.h"
#include "res/DialogTemplates.h"

// The About box: a plain dialog with no handlers of its own.
class CAboutDialog : public Dialog {
public:
    explicit CAboutDialog(Host& host) : Dialog(host, AboutDialogTemplate()) {}
};
