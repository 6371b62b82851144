// Assigning a node's measured users to classes and images to subclasses,
// and classifying them into the node's class workloads.
#pragma once

#include <string>

#include "cs_measured.h"

int CsAssignClass(CsNode *node);
int CsAssignSubClass(CsNode *node);
// 1 when the text matches the comma-separated selection list (an empty list
// matches); with `fold` both are compared upper-cased and the text is left
// upper-cased; with `extension` an exact pattern "NAME.EXT" also matches NAME.
int assignPatternList(std::string &text, const char *list, int extension, int fold);
// 1 when one of the process's images matches the list.
int assignImageList(const CdmProc &p, const char *list, int fold);

CsNode *CsInitClass(CsNode *node);
CsClass *CsReinitClass(CsClass *cls, int disks);
// 1; 0 after a "FATBUG" report ("Classify").
int CsClassify(CsNode *node, const char *merg_path);
// Re-reads the image records of the node's MERG file into its subclasses.
int CsClassifySubClasses(CsNode *node, const char *merg_path);
CsNode *CsTransient(CsNode *node);
int normalizeClassFigures(CsClass *cls);
int normalizeSubclassFigures(CsSubclass *sub);
// The number of whole transactions of c CPU and o I/O each that the totals
// hold (a figure not above 0 sets no bound); 1 when none.
double userDefinedTransactions(double c, double o, double cpu_total, double io_total);
void clearSubclassFigures(CsNode *node);
void classifyPcClients(CsNode *node);
extern int static_classes;
