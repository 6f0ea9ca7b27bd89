// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* InstallQtGerman() {
    auto* german = new QTranslator(QCoreApplication::instance());
    if (!german->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(german)) {
        delete german;
        return nullptr;
    }
    return german;
}
