// Loading a settings file that holds many values, in two shapes: 20,000 values in the
// settings key, and 20,000 keys of one value each. Each load reads and parses the
// file once, so the time grows with the file's size alone.
//   build/bin/quorvex-bench --benchmark_filter=Settings
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/settings_store.h"
#include "platform/registry_hive.h"

namespace {

void BM_LoadSettings(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool manyKeys = state.range(1) != 0;
    std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvex\\Settings]\r\n"
        "\"ResizeType\"=hex:00,00,00,00\r\n\"JPEGQuality\"=hex:5b,00,00,00\r\n";
    for (int i = 0; i < count; ++i) {
        if (manyKeys) text += "[HKEY_CURRENT_USER\\Software\\Other\\K" + std::to_string(i) + "]\r\n";
        text += "\"Value" + std::to_string(i) + "\"=hex:00,00,00,00,00,00,f0,3f\r\n";
    }
    const std::string path = "/tmp/quorvex-bench-settings-" + std::to_string(::getpid()) + ".reg";
    std::ofstream(path, std::ios::binary) << text;
    platform::setUserHivePath(path);
    for (auto _ : state) {
        CStoredSettings settings;
        benchmark::DoNotOptimize(loadSettings(settings));
        if (settings.job.jpegQuality != 91) state.SkipWithError("the file was not read");
    }
    state.counters["bytes"] = double(text.size());
    platform::setUserHivePath("");
    std::remove(path.c_str());
    std::remove((path + ".lock").c_str());
}

}  // namespace

BENCHMARK(BM_LoadSettings)
    ->ArgNames({"values", "keys"})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({40000, 1})
    ->Unit(benchmark::kMillisecond);
