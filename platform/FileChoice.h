#pragma once
// The program's rule for every file dialog: a name with another extension
// brings the dialog back, without a message, until the user cancels.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Host.h"

// The chosen full path, or nothing when the user cancelled. extension is
// compared without regard to case.
std::optional<std::string> ChooseFileWithExtension(Host& host, Dialog* owner, const FileDialogRequest& req,
                                                   std::string_view extension);
