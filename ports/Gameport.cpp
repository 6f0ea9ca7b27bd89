#include "app/CMainDialog.h"

bool CMainDialog::ReadGameport(double, double, double, double) {
    RegisterE1 = 0;
    return true;
}
