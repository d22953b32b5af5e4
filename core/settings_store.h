// The job settings kept between runs under HKEY_CURRENT_USER\Software\Quorvex\Settings.
#pragma once

#include "core/job_settings.h"

inline constexpr const char* SETTINGS_KEY = "Software\\Quorvex\\Settings";

// The values that the store moves, as the main window's controls hold them.
struct CStoredSettings {
    CJobSettings job;        // recursiveSearch follows recursiveCheck on load
    int recursiveCheck = 1;  // the recursion box's check state, as stored (non-zero: ticked)
};

// Reads every stored value over the given ones; false, with nothing changed, when the
// key does not exist (first run). Only the standard-size indices are validated.
bool loadSettings(CStoredSettings& settings);

// Writes all sixteen values, creating the key; failed writes are passed over.
void saveSettings(const CStoredSettings& settings);
