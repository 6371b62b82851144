// The progress dialog's entry points; the Motif analyzer fills them in.
#include "di_wip.h"

namespace {

// Both hooks are null until DiSetWipHooks is called, and until then the create and update calls do
// nothing.
DiWipHook wip_create = nullptr;
DiWipHook wip_update = nullptr;

}  // namespace

void DiCreateWIP(DiWipState *state) {
    if (state && wip_create) wip_create(state);
}

void DiUpdateWIP(DiWipState *state) {
    if (state && wip_update) wip_update(state);
}

// Start 100, end 300 and current 150 give 50 / 200, so 25.0; an empty or reversed range gives 0
// instead of dividing.
double DiWipPercent(const DiWipState *state) {
    if (!state || state->end <= state->start) return 0.0;
    const double done = static_cast<double>(state->current - state->start) / static_cast<double>(state->end - state->start);
    if (done <= 0.0) return 0.0;
    return done >= 1.0 ? 100.0 : done * 100.0;
}

void DiSetWipHooks(DiWipHook create, DiWipHook update) {
    wip_create = create;
    wip_update = update;
}
