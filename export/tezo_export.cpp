// tezo_export: one host's collector data files over a period as one CSV file.
#include "export_cmdline.h"

int main(int argc, char **argv) { return export_main(argc, argv); }
