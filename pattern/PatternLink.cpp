// What the protocol needs of the pattern program until running patterns
// exists: no pattern can be loaded yet, so none can run.
#include "app/CMainDialog.h"

void CMainDialog::RunPattern() {}

int CMainDialog::PatternCursor() const { return 0; }
