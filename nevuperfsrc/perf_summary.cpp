// The builder's two passes over the period and the summary file.
#include "perf_builder.h"

int unixCreatePerfFile(DiCmdLine *request, int platform) { return 0; }
