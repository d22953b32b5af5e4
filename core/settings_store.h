// The job settings kept between runs under HKEY_CURRENT_USER\Software\Quorvex\Settings.
#pragma once

#include <string>
#include <vector>

#include "core/job_settings.h"

inline constexpr const char* SETTINGS_KEY = "Software\\Quorvex\\Settings";

// The values that the store moves, as the main window's controls hold them.
struct CStoredSettings {
    CJobSettings job;        // recursiveSearch follows recursiveCheck on load
    int recursiveCheck = 1;  // the recursion box's check state, as stored (non-zero: ticked)
};

// What a load found besides the values, for the one message a front end shows.
struct CSettingsLoad {
    // Why the settings file was not read at all (see platform::hiveRefusal); empty when it was.
    std::string refusal;
    // The names of the stored values that were outside the ranges typed input must keep,
    // in the order of the store, each replaced by its default.
    std::vector<std::string> reset;
};

// Reads every stored value over the given ones; false, with nothing changed, when the
// key does not exist (first run) or the settings file is refused. Each value is held to
// the range that typed input must keep (core/validation.h); one outside it gets its
// default and is named in report->reset. A stored resize type whose own parameters are
// then unusable (a fixed width of 0) becomes UNDEFINED.
bool loadSettings(CStoredSettings& settings, CSettingsLoad* report = nullptr);

// The message for the user about a load: the refusal, or the values reset; empty when
// there is nothing to say.
std::string settingsLoadNotice(const CSettingsLoad& report);

// Writes all sixteen values, creating the key; failed writes are passed over.
void saveSettings(const CStoredSettings& settings);
