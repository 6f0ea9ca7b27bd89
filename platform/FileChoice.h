// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's rule for every file dialog: a name with another extension
// brings the dialog back, without a message, until the user cancels.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Host.h"

// The program's file dialogs start in its own folder and hide the read-only
// box; an open dialog takes only an existing file. defaultExt (without point,
// may be empty) is added to a name typed without any.
FileDialogRequest OpenFileRequest(Host& host, std::string filter, std::string defaultExt = {});
FileDialogRequest SaveFileRequest(Host& host, std::string filter, std::string defaultExt);

// The chosen full path, or nothing when the user cancelled. extension is
// compared without regard to case.
std::optional<std::string> ChooseFileWithExtension(Host& host, Dialog* owner, const FileDialogRequest& req,
                                                   std::string_view extension);
// The same with a choice of extensions (the filter's, such as png or svg).
std::optional<std::string> ChooseFileWithExtensions(Host& host, Dialog* owner, const FileDialogRequest& req,
                                                    const std::vector<std::string_view>& extensions);
