#include "platform/FileChoice.h"

#include "platform/Path.h"

std::optional<std::string> ChooseFileWithExtension(Host& host, Dialog* owner, const FileDialogRequest& req,
                                                   std::string_view extension) {
    for (;;) {
        std::optional<std::string> chosen = host.FileDialog(owner, req);
        if (!chosen || HasExtension(*chosen, extension)) return chosen;
    }
}
