// The model store's counts of the current scenario list, which the solver
// reads to size and number its network. Defined in the model store.
#pragma once

extern int nhosts, nclass, nworkload;
extern int max_clu_adapter, max_clu_net, max_clu_server, max_clu_drives, nsservers, max_brouters;

// Transaction count the model gives a class record: 1e-16 for a class with
// a population and no transactions (a closed class whose ARRIVAL_RATE was
// left 0), 1.0 for an Istack or Mscp class without. The model store weighs
// a class's figures by it as the solver numbers its chains by it.
double CsDefaultTransactions(double trans, double mpl, int workload_type);
