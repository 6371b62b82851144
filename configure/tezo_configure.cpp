// tezo_configure: sets up the collector's settings file.
#include <cstdio>

#include "config_dialog.h"

int main(int argc, char **argv) { return TezoConfigureMain(argc, argv, stdin); }
