// Alert definitions and queued alerts.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "rta_agent.h"
#include "rta_requests.h"

// One alert definition and, copied, one queued alert.
struct ExceptionObject {
    MetricDescription *metric = nullptr;   // a definition: the tree's leaf; an alert: owned_metric
    char exp_name[128] = {};
    char metric_name[128] = {};
    char description[256] = {};
    char condition[8] = {};
    int hours = 0, minutes = 0;
    int duration = 0;    // s
    int satisfied = 0;   // checks in a row at which the condition held
    int armed = 1;       // 0: raised and not cleared yet
    time_t first_time = 0, alert_time = 0, last_time = 0;
    double average = 0, minimum = 0, maximum = 0, sum = 0, limit = 0;
    bool minimum_set = false;   // the run has a minimum (0 is one)
    char client[RTA_PEER_TEXT] = {};
    std::unique_ptr<MetricDescription> owned_metric;

    ExceptionObject() = default;
    ExceptionObject(const ExceptionObject &other);   // owned_metric is not copied
    ExceptionObject &operator=(const ExceptionObject &) = delete;
};

extern std::vector<std::unique_ptr<ExceptionObject>> Expdef_list;   // guarded by expdef_mutex
extern std::vector<std::unique_ptr<ExceptionObject>> Alert_list;    // guarded by alert_mutex

int AllocateExceptionObject(const ExceptionObject &def, std::unique_ptr<ExceptionObject> &out);
int CheckForAlert(int held, ExceptionObject &def, double value);
std::string RtaAlertLine(const ExceptionObject &alert);
// Each definition on the leaf becomes a final alert and goes (its metric
// ended).
void RtaFinalAlertsFor(const MetricDescription *leaf);
// The clock of the checks (tests); null for the system's.
void RtaSetAlertClock(time_t (*clock)());
void RtaResetAlerts();
