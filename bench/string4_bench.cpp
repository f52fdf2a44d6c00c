// Throughput of string4's UTF-8 conversions, each measured beside glibc
// iconv doing the same conversion, the decoding tables alone and memcpy
// moving the same bytes. Every
// benchmark counts the UTF-8 bytes of its text, in both directions, so the
// bytes-per-second figures of one text can be divided by each other.

#include <cstdio>
#include <cstring>
#include <deque>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_text.h"
#include "case_name.h"
#include "iconv_converter.h"
#include "ratio_reporter.h"
#include "string4unit.h"
#include "tables_decoder.h"

namespace {

void count_bytes(benchmark::State& AState, const TBenchText& AText) {
    AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations()) *
                             static_cast<int64_t>(AText.utf8.size()));
}

void string4_from_utf8(benchmark::State& AState, const TBenchText& AText) {
    // One string for all iterations: a program refilling its string keeps
    // the storage it already has.
    string4 decoded;
    for (auto _ : AState) {
        decoded.FromUTF8(AText.utf8);
        benchmark::DoNotOptimize(decoded);
    }
    count_bytes(AState, AText);
}

void tables_from_utf8(benchmark::State& AState, const TBenchText& AText) {
    std::vector<uint32_t> decoded;
    for (auto _ : AState) {
        decode_by_tables(AText.utf8, decoded);
        benchmark::DoNotOptimize(decoded.data());
        benchmark::ClobberMemory();
    }
    count_bytes(AState, AText);
}

void iconv_from_utf8(benchmark::State& AState, const TBenchText& AText) {
    // iconv refuses faulty text; skipping the faults it still has to find
    // every one of them, which is the work string4 does there.
    const std::string target = std::string(native_ucs4_name()) + (AText.well_formed ? "" : "//IGNORE");
    TIconvConverter decoder(target.c_str(), "UTF-8");
    std::vector<uint32_t> decoded(AText.utf8.size());
    char* out = reinterpret_cast<char*>(decoded.data());
    for (auto _ : AState) {
        decoder.Convert(AText.utf8.data(), AText.utf8.size(), out, decoded.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    count_bytes(AState, AText);
}

void memcpy_bytes(benchmark::State& AState, const TBenchText& AText) {
    std::vector<char> copy(AText.utf8.size());
    for (auto _ : AState) {
        std::memcpy(copy.data(), AText.utf8.data(), AText.utf8.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    count_bytes(AState, AText);
}

void string4_to_utf8(benchmark::State& AState, const TBenchText& AText) {
    string4 source;
    source.FromUTF8(AText.utf8);
    for (auto _ : AState) {
        std::string encoded = source.ToUTF8();
        benchmark::DoNotOptimize(encoded);
    }
    count_bytes(AState, AText);
}

void iconv_to_utf8(benchmark::State& AState, const TBenchText& AText) {
    TIconvConverter encoder("UTF-8", native_ucs4_name());
    std::string encoded(AText.utf8.size(), '\0');
    const char* in = reinterpret_cast<const char*>(AText.code_points.data());
    for (auto _ : AState) {
        encoder.Convert(in, AText.code_points.size() * sizeof(uint32_t), encoded.data(),
                        encoded.size());
        benchmark::DoNotOptimize(encoded.data());
        benchmark::ClobberMemory();
    }
    count_bytes(AState, AText);
}

using TBenchFunction = void (*)(benchmark::State&, const TBenchText&);

// The text is taken by reference: copying a megabyte per benchmark would
// only blur which copy the caches hold.
void add(const std::string& AOperation, const std::string& AEngine, TBenchFunction AFunction,
         const TBenchText& AText) {
    benchmark::RegisterBenchmark(case_name(AOperation, AText.label, AEngine).c_str(),
                                 [AFunction, &AText](benchmark::State& AState) {
                                     AFunction(AState, AText);
                                 });
}

void register_all(const TBenchText& AText) {
    add("FromUTF8", "string4", string4_from_utf8, AText);
    add("FromUTF8", "tables", tables_from_utf8, AText);
    add("FromUTF8", "iconv", iconv_from_utf8, AText);
    add("memcpy", "libc", memcpy_bytes, AText);
    // Faulty text does not come back as it was read: there is no way back
    // to compare.
    if (!AText.well_formed)
        return;
    add("ToUTF8", "string4", string4_to_utf8, AText);
    add("ToUTF8", "iconv", iconv_to_utf8, AText);
}

benchmark::ConsoleReporter::OutputOptions console_options() {
    auto options = benchmark::ConsoleReporter::OO_Tabular;
    if (isatty(STDOUT_FILENO))
        options = benchmark::ConsoleReporter::OO_ColorTabular;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Registered benchmarks keep references to their texts: a deque never
    // moves what it already holds.
    std::deque<TBenchText> texts;
    std::vector<std::string> labels;
    for (TTextKind kind : {TTextKind::Ascii, TTextKind::Cyrillic, TTextKind::Mixed,
                           TTextKind::StrayLeads, TTextKind::CyrillicF8}) {
        for (std::size_t bytes : {std::size_t{64} * 1024, std::size_t{1024} * 1024}) {
            const TBenchText& text = texts.emplace_back(make_bench_text(kind, bytes));
            if (std::string why = disagreement(text); !why.empty()) {
                std::fprintf(stderr, "%s\n", why.c_str());
                return 1;
            }
            register_all(text);
            labels.push_back(text.label);
        }
    }

    TRatioReporter reporter(console_options(), labels);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
