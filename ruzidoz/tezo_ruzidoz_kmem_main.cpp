// tezo_ruzidoz_kmem: the collector for systems without process privileges;
// it reads the network protocol counters from kernel memory instead.
#include "zkdu_loop.h"

int main(int argc, char **argv) { return collector_main(argc, argv, true); }
