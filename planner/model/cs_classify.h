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

// --- The class file ------------------------------------------------------------

// Writes the class file of node_ptr (".clas" added unless the name ends in
// it), whole or not at all. 1, or 0 when it cannot be written.
int CsWriteCls(const char *path, int unused);
// Reads the current node's class numbers from a class file. 1, or 0 after a
// message; the numbers set before an error stay set.
int CsReadCls(const char *path);
// Checks a class file as CsReadCls reads it, against a node of `users`
// users, without assigning anything. 1, or 0 after the same messages.
int CsCheckCls(const char *path, int users);
// 1 valid, 2 no class definitions, 3 cannot be opened, 4 a class not
// defined (named in `merg`), 5 more classes than defined; the merg_file
// name is stored in `merg`.
int CsReadCLASValid(const char *path, std::string &merg);
// A new copy of the MERG file name a class file names, or null.
char *LibGetMergFromCls(const char *path);
int LibValidCLASFile(const char *path, std::string &merg);
// 1 when the CPU count text is a whole number from 1 to the CPU model's
// maximum; 0 after INT_EXPECT or INVLD_NUM_CPU.
int LibValidMaxCpu(char *text, const char *model, int os_type);
// Checks and stores a disk server's new type (a storage controller "HS..."
// or a disk-server model); the node's own controller takes only "VAX".
int LibValidDiskServerType(std::string &name, const char *type);
// Trims the text in place; 1 for "[group,member]" forms.
int LibValidUIC(char *text);

// --- Loading measured nodes --------------------------------------------------------

int CsReadCluster();
// Loads one node from a MERG file (flag 0) or from the class file naming
// it (flag 1; the caller's name is then emptied). 1, or 0 after a message;
// a failure leaves the scenario as it was.
int CsClassLoad(std::string &file, int is_class_file);
int processMergFile(const std::string &merg, const std::string &clas, const std::string &node, int use_class_file);
int CsReclassify(CsNode *node);
