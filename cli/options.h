// What the user asked quorvex-batch for: the options, their parsing, and the job that
// they make (or a refusal, before anything is written).
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "core/job_settings.h"

struct Refusal {
    std::string text;
};

struct Options {
    std::string input, output;
    std::optional<std::string> ratio, width, height, fit, ratios, size, exact;
    std::optional<std::string> method;
    std::optional<int> quality;
    std::optional<std::string> append;
    bool recursive = false;
    bool noRecursive = false;
    bool useSettings = false;
    bool dryRun = false;
    bool writeDamaged = false;
    bool fastDecode = false;
    bool shrinkOnly = false;
    bool skipExisting = false;
    std::optional<std::string> box, orientation, metadata;
    bool noLookAhead = false;
    std::optional<std::string> shard;
    unsigned threads = 0;
    std::optional<int> maxMegapixels;
    std::string progress = "auto";
    std::string report;
};

// Declares every option on the app, bound to o.
void addOptions(CLI::App& app, Options& o);

// The job settings from the stored ones (on request) and the options; throws Refusal.
CJobSettings jobFrom(const Options& o);

// The shard I/N as (I, N); (0, 1) without --shard. Throws Refusal.
std::pair<unsigned, unsigned> shardFrom(const Options& o);
