// tezo_ruzidoz: the collector daemon.
#include "zkdu_loop.h"

int main(int argc, char **argv) { return collector_main(argc, argv); }
