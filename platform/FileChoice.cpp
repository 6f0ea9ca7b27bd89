// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileChoice.h"

#include <utility>

#include "platform/Path.h"

namespace {
FileDialogRequest ProgramFileRequest(Host& host, bool open, std::string filter, std::string defaultExt) {
    FileDialogRequest req;
    req.open = open;
    req.defaultExt = std::move(defaultExt);
    req.filter = std::move(filter);
    req.initialFolder = host.ExecutableFolder();
    req.fileMustExist = open;
    req.hideReadOnly = true;
    return req;
}
}  // namespace

FileDialogRequest OpenFileRequest(Host& host, std::string filter, std::string defaultExt) {
    return ProgramFileRequest(host, true, std::move(filter), std::move(defaultExt));
}

FileDialogRequest SaveFileRequest(Host& host, std::string filter, std::string defaultExt) {
    return ProgramFileRequest(host, false, std::move(filter), std::move(defaultExt));
}

std::optional<std::string> ChooseFileWithExtension(Host& host, Dialog* owner, const FileDialogRequest& req,
                                                   std::string_view extension) {
    return ChooseFileWithExtensions(host, owner, req, {extension});
}

std::optional<std::string> ChooseFileWithExtensions(Host& host, Dialog* owner, const FileDialogRequest& req,
                                                    const std::vector<std::string_view>& extensions) {
    for (;;) {
        std::optional<std::string> chosen = host.FileDialog(owner, req);
        if (!chosen) return chosen;
        for (std::string_view e : extensions)
            if (HasExtension(*chosen, e)) return chosen;
    }
}
