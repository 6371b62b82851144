// The validation report: the figures measured when the base model was built
// beside the solved model's, per node, class, subclass and disk, and the
// percentage by which the model misses each. CsWriteValidate (declared in
// session_parts.h) runs the tables below in order.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "cs_model.h"

// What the class tables compare.
enum : int { CS_VALID_CPU = 1, CS_VALID_THROUGHPUT = 2, CS_VALID_RESPONSE = 3 };

// The error a class table stores where the measured value is 0 or missing;
// the error tables print it as "N/A".
inline constexpr double CS_VALID_NO_ERROR = 200.0;

// The three figures of a class or subclass record that the class tables set
// beside the measurement.
struct CsValidateRecord {
    double cpu_util = 0, throughput = 0, response_time = 0;   // %, per second, ms
    bool saturated = false;                                    // no steady state: no response time

    static CsValidateRecord Of(const CsClass &cls) {
        return {cls.cpu_util, cls.arrival_rate, cls.response_time, cls.saturated != 0};
    }
    static CsValidateRecord Of(const CsSubclass &sub) {
        return {sub.cpu_util, sub.arrival_rate, sub.response_time, sub.saturated != 0};
    }
};

// The system errors of one node: entries 1 to 5 are CPU utilisation,
// throughput, true I/O rate, hard and soft fault rate.
using CsSysErrors = std::array<double, 7>;

// The class and subclass errors of one kind, by node position (from 1), the
// class definition's position in the list (from 1; 0 is the node as a whole)
// and the subclass definition's position (from 1).
class CsClassErrors {
  public:
    CsClassErrors(int nodes, int classes, int subclasses);
    int nodes() const { return nodes_; }
    int classes() const { return classes_; }
    int subclasses() const { return subclasses_; }
    // Places outside the tables are not stored and read as 0.
    void SetClass(int node, int cls, double error);
    void SetSubclass(int node, int cls, int sub, double error);
    double Class(int node, int cls) const;
    double Subclass(int node, int cls, int sub) const;

  private:
    long ClassAt(int node, int cls) const;
    long SubclassAt(int node, int cls, int sub) const;

    int nodes_, classes_, subclasses_;
    std::vector<double> class_, subclass_;
};

// One disk of the disk tables, by its position in the list's disks.
struct CsValidateDisk {
    std::string name;          // at most 15 characters
    double util_error = 0;
    double thruput_error = 0;
    bool printed = false;      // its row is in the statistics table
};

// round(x, d): floor(x * 10^d + 0.5) / 10^d.
double CsValidateRound(double value, int decimals);

// The system statistics table; fills one entry of `errors` per node. 1.
int CsPrintValidateSystem(FILE *file, CsScenarioList *list, std::vector<CsSysErrors> &errors, void *widget);
// The system error table of the errors the statistics table filled. 1.
int CsPrintSysError(FILE *file, CsScenarioList *list, const char *title, const std::vector<CsSysErrors> &errors,
                    int lines, void *widget);
// One class statistics table of the kind; fills `errors`. 1.
int CsPrintValidateStats(FILE *file, CsScenarioList *list, int kind, CsClassErrors &errors, const char *title,
                         void *widget);
// The class error table of the kind from the errors its statistics table
// filled. 1.
int CsPrintStatsError(FILE *file, CsScenarioList *list, int kind, const char *title, const CsClassErrors &errors,
                      void *widget);
// The disk statistics table; makes one entry per disk of the list in
// `disks`. 1.
int CsPrintValidateDisk(FILE *file, CsScenarioList *list, std::vector<CsValidateDisk> &disks, void *widget);
// The disk error table of the printed entries; releases them. 1.
int CsPrintDiskError(FILE *file, std::vector<CsValidateDisk> &disks, const char *title, void *widget);

// The percent error of a class (subclass < 0) or subclass figure of the kind
// against its measurement at the node position and the class and subclass
// numbers: measured and modelled rounded to 3 decimals (response times in
// seconds), (m - p) / m * 100, or CS_VALID_NO_ERROR when m is 0, when there
// is no measurement or no record (null), or for any other kind.
double CsCalcClassError(int kind, const CsValidateRecord *record, int node, int class_number, int subclass_number);
// Prints one cell of a class table, " %8.3f" and the marker: the measured
// figure (`measured`), else the record's; rounded to 3 decimals, response
// times in seconds, 0 for any other kind. "N/A" where there is nothing to
// print: no measurement of that node or class, or no record (null).
void CsPrintValidateValue(FILE *file, void *widget, int kind, bool measured, const CsValidateRecord *record,
                          char marker, int node, int class_number, int subclass_number);
// The measured figure of the kind at the node position and the class and
// subclass (-1: the class) numbers, response times in ms; false when the
// measured tables do not reach it.
bool CsValidateMeasured(int kind, int node, int class_number, int subclass_number, double *value);
