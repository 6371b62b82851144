// The model store's counts of the current scenario list, which the solver
// reads to size and number its network. Defined in the model store.
#pragma once

extern int nhosts, nclass, nworkload;
extern int max_clu_adapter, max_clu_net, max_clu_server, max_clu_drives, nsservers, max_brouters;
