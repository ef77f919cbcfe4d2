// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The budgets a benchmark program holds: it prints the usual table, then one line per budget
// with the measured value, the limit and PASS or FAIL. Nothing fails a build or a test run;
// the lines are read by people.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Whether a run was skipped or failed, which leaves it without a measure: Google Benchmark 1.8
// replaced Run::error_occurred with Run::skipped (Debian 12 has 1.7, Debian 13 1.9).
template <typename R> bool Unmeasured(const R& run) {
    if constexpr (requires { run.skipped; })
        return static_cast<bool>(run.skipped);
    else
        return run.error_occurred;
}

// The console table, and for each benchmark its counters and its real time per iteration in
// milliseconds (the median when the runs are repeated).
class BudgetReporter : public benchmark::ConsoleReporter {
public:
    // Colours on a terminal only, as the library's own table does.
    BudgetReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    struct Result {
        double ms = -1;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (Unmeasured(run))
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            if (!median && m_fromMedian.count(name))
                continue;
            Result& result = m_results[name];
            result.ms =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            for (const auto& [counter, value] : run.counters)
                result.counters[counter] = value.value;
            if (median)
                m_fromMedian[name] = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The results of the benchmark whose name begins with `name`; nullptr if it did not run.
    const Result* find(const std::string& name) const {
        for (const auto& [run, result] : m_results)
            if (run.rfind(name, 0) == 0)
                return &result;
        return nullptr;
    }

private:
    std::map<std::string, Result> m_results;
    std::map<std::string, bool> m_fromMedian;
};

// One budget line: "budget  WHAT  VALUE UNIT  <= LIMIT UNIT  PASS". A budget whose benchmark
// did not run (filtered out, or failed) prints as "not measured".
inline void PrintBudget(const char* what, const double* value, double limit, const char* unit) {
    if (!value) {
        std::printf("budget  %-52s  not measured\n", what);
        return;
    }
    std::printf("budget  %-52s %10.3f %-3s <= %-8g %-3s %s\n", what, *value, unit, limit, unit,
                *value <= limit ? "PASS" : "FAIL");
}

// The p-th percentile (0..100) of some samples.
inline double Percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto at =
        static_cast<size_t>(std::lround(p / 100 * static_cast<double>(samples.size() - 1)));
    return samples[std::min(at, samples.size() - 1)];
}

// Runs the benchmarks the command line names inside a Qt application, offscreen unless
// QT_QPA_PLATFORM says otherwise; their results stay in `reporter` for the budgets.
inline void RunInApplication(int argc, char** argv, BudgetReporter& reporter) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace bench
