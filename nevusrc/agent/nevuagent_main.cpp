// nevuagent: the agent that serves the central server's requests.
#include "agent_server.h"

int main(int argc, char **argv) { return nevuagent_main(argc, argv); }
