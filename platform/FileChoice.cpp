#include "platform/FileChoice.h"

#include "platform/Path.h"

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
