// What the session calls in the model files, the model run, the saturation
// analysis and the report writers.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_files.h"
#include "cs_model_run.h"
#include "cs_saturation.h"

// Report writers (each reports its own failures).
int CsWriteUsr(const char *path, void *widget, int mask);
int CsWriteWan(const char *path, CsScenarioList *list, CsNode *node, void *widget, int mask);
int CsWriteModel(const char *path, CsScenarioList *list, CsNode *node, void *widget, int mask);
int CsWriteInput(const char *path, CsScenarioList *list, CsNode *node, int number, void *widget, int mask);
int CsWriteValidate(void *widget, const char *path, int mask);
