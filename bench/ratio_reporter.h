#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// The usual console table, followed by the throughput ratios between
// string4, iconv, the decoding tables alone and memcpy for every text, so
// that one run tells how far string4 is from its goals without arithmetic
// by hand.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter(OutputOptions AOptions, std::vector<std::string> ATexts);

    void ReportRuns(const std::vector<Run>& AReports) override;
    void Finalize() override;

private:
    // Best bytes per second among the repetitions of the benchmark named
    // so, or 0 when it did not run (filtered out or failed). Other work on
    // the machine only ever slows a run down, so the best is the one that
    // tells most about the code.
    double Rate(const std::string& AName) const;
    std::string RatioText(const std::string& ANumerator, const std::string& ADenominator) const;

    std::vector<std::string> FTexts;
    std::map<std::string, std::vector<double>> FRates;
};
