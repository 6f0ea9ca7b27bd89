#include "app/CMainDialog.h"

void CMainDialog::EditSettings() {}
