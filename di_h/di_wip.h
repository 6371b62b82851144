// The work-in-progress dialog of the Motif analyzer, as the reductions drive
// it while they read a collector file series. The dialog lives in the Motif
// analyzer, which registers its functions; elsewhere both calls do nothing.
#pragma once

#include <ctime>

struct DiWipState {
    char label[1025];       // the data file being read
    char word[64];          // what is being done, shown before the label
    int finished;           // set to 1 to close the dialog; the dialog sets it when the user cancels
    std::time_t start;      // period start
    std::time_t end;        // period end
    std::time_t current;    // start of the interval being read
    void *chart;            // the dialog's own data; null until it has been updated once
};

using DiWipHook = void (*)(DiWipState *state);

// Opens the dialog for the state.
void DiCreateWIP(DiWipState *state);
// Shows the label and (current - start) / (end - start) x 100 percent; with
// `finished` 1 closes the dialog and frees its data.
void DiUpdateWIP(DiWipState *state);
// The done share of the period in percent, 0 to 100; 0 for an empty period.
double DiWipPercent(const DiWipState *state);

// The Motif analyzer's dialog functions; null restores the no-ops.
void DiSetWipHooks(DiWipHook create, DiWipHook update);
