// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
class Host;

// The application: runs the main dialog modally; the program ends with it.
class CMainApp {
public:
    int InitInstance(Host& host);
};
