// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProtocolFileChoice.h"

#include "platform/Dialog.h"
#include "platform/FileChoice.h"
#include "platform/Path.h"
#include "protocol/ProtocolFormat.h"

std::optional<std::string> ChooseProtocolFile(Dialog& owner) {
    Host& host = owner.GetHost();
    return ChooseFileWithExtension(host, &owner, SaveFileRequest(host, ProtocolFileFilter, "prt"), "prt");
}

std::string DatedProtocolPath(Dialog& owner, const std::string& chosen) {
    return PathFolder(chosen) + PathFileTitle(chosen) + "_" + MakeProtocolFileName(owner.GetHost().Now());
}
