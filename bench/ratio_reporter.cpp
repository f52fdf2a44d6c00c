/*
 * Prints benchmark results as the console reporter does and then a table of throughput ratios.
 * ReportRuns collects the bytes-per-second figure of every run as it arrives and passes the runs
 * on; Finalize, called after all runs, divides string4's best rate by that of each other engine
 * for every text.
 */
#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "case_name.h"

TRatioReporter::TRatioReporter(OutputOptions AOptions, std::vector<std::string> ATexts)
    : ConsoleReporter(AOptions), FTexts(std::move(ATexts)) {}

void TRatioReporter::ReportRuns(const std::vector<Run>& AReports) {
    for (const Run& run : AReports) {
        auto rate = run.counters.find("bytes_per_second");
        // Only single repetitions that succeeded and counted bytes are kept; aggregates such as
        // means come as runs of another type.
        if (run.run_type == Run::RT_Iteration && !run.error_occurred && rate != run.counters.end())
            FRates[run.benchmark_name()].push_back(rate->second.value);
    }
    ConsoleReporter::ReportRuns(AReports);
}

double TRatioReporter::Rate(const std::string& AName) const {
    auto found = FRates.find(AName);
    if (found == FRates.end() || found->second.empty())
        return 0;
    return *std::max_element(found->second.begin(), found->second.end());
}

std::string TRatioReporter::RatioText(const std::string& ANumerator,
                                      const std::string& ADenominator) const {
    const double numerator = Rate(ANumerator);
    const double denominator = Rate(ADenominator);
    // A benchmark that did not run leaves its column as "-", as ToUTF8 does on faulty texts, which
    // register none.
    if (numerator <= 0 || denominator <= 0)
        return "-";
    char text[32];
    // A string4 rate of 3.0e9 against 1.5e9 prints "2.00".
    std::snprintf(text, sizeof text, "%.2f", numerator / denominator);
    return text;
}

void TRatioReporter::Finalize() {
    std::ostream& out = GetOutputStream();
    out << "\nThroughput ratios, best repetition of each (goals: FromUTF8/iconv >= 6 on ascii, >= 2 otherwise;"
           " FromUTF8/tables >= 1; FromUTF8/memcpy >= 0.1 on ascii; ToUTF8/iconv >= 3)\n";
    char line[160];
    std::snprintf(line, sizeof line, "%-20s %16s %17s %17s %14s\n", "text", "FromUTF8/iconv",
                  "FromUTF8/tables", "FromUTF8/memcpy", "ToUTF8/iconv");
    out << line;
    for (const std::string& text : FTexts) {
        const std::string from = case_name("FromUTF8", text, "string4");
        std::snprintf(line, sizeof line, "%-20s %16s %17s %17s %14s\n", text.c_str(),
                      RatioText(from, case_name("FromUTF8", text, "iconv")).c_str(),
                      RatioText(from, case_name("FromUTF8", text, "tables")).c_str(),
                      RatioText(from, case_name("memcpy", text, "libc")).c_str(),
                      RatioText(case_name("ToUTF8", text, "string4"),
                                case_name("ToUTF8", text, "iconv")).c_str());
        out << line;
    }
    // The console reporter's own closing step still runs, after the table.
    ConsoleReporter::Finalize();
}
