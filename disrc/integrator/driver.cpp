// placeholder replaced below
#include "di_model.h"
void DiFreeModelTrees();
void initInfoDI(int forget) { DiFreeModelTrees(); (void)forget; }
