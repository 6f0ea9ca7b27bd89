// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (file dialog, context menus, standard buttons) in German.
class QTranslator;

// Installs Qt's German translation from Qt's translations folder (Debian:
// qt6-translations-l10n) on the running application, which owns it; null
// when it is not installed. The boxes are German without it.
QTranslator* InstallQtGerman();
