// The agent's work registered in the dispatcher's table and the start-up
// steps.
#include "agent_dispatch.h"
#include "agent_server.h"

void agent_register_services() {}
