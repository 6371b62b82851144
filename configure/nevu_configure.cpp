// nevu_configure: sets up the agent's settings file.
#include <cstdio>

#include "config_dialog.h"

int main(int argc, char **argv) { return NevuConfigureMain(argc, argv, stdin); }
