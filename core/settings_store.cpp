/*
 * Loads and saves the job settings under SETTINGS_KEY, with the same value names both ways.
 * loadSettings reads the hive once and passes every bounded value through inRangeOr, which
 * substitutes the default and records the name in the report. The resize type is read early but
 * applied only after all its parameters, then dropped to UNDEFINED when its own parameter was
 * reset or is unusable. settingsLoadNotice turns the report into one message, and saveSettings
 * writes each field back through CRegistryKey.
 */
#include "core/settings_store.h"

#include "core/registry_key.h"
#include "core/validation.h"
#include "platform/registry_hive.h"

using namespace platform;

namespace {

// The stored value if ok(value), else the default, with the value's name noted.
template <class T, class Ok>
T inRangeOr(const char* name, T stored, T fallback, Ok ok, std::vector<std::string>& reset) {
    // For example, a stored JPEGQuality of 150 fails qualityInRange, so "JPEGQuality" is appended
    // to reset and DEFAULT_QUALITY is returned.
    if (ok(stored)) return stored;
    reset.emplace_back(name);
    return fallback;
}

// A fixed size that was never set is 0; that is its default, not an error.
bool unsetOrSizeInRange(int size) { return size == 0 || sizeInRange(size); }

}  // namespace

bool loadSettings(CStoredSettings& settings, CSettingsLoad* report) {
    CSettingsLoad local;
    // With no report given, the local one collects the findings, so the code below can always
    // write through found.
    CSettingsLoad& found = report ? *report : local;
    // Cleared so that a reused report does not carry names from an earlier load.
    found = CSettingsLoad();
    // One read of the hive for all values: the same typed reads as CRegistryKey's,
    // without parsing the file once per value.
    RegistryHive hive;
    // Both early returns come before any field is written, so the given settings stay as they
    // were.
    if (readHive(userHivePath(), hive, &found.refusal) == HiveRead::Refused) return false;
    if (!hive.hasKey(SETTINGS_KEY)) return false;
    auto value = [&](const char* name) { return hive.value(SETTINGS_KEY, name); };
    std::vector<std::string>& reset = found.reset;

    CJobSettings& job = settings.job;
    job.inputDirectory = registryString(value("InputDirectory"), "");
    job.outputDirectory = registryString(value("OutputDirectory"), "");
    settings.recursiveCheck = registryInt(value("RecursiveSearch"), 1);
    // recursiveCheck keeps the raw stored number for the check box; any non-zero value turns
    // recursion on.
    job.recursiveSearch = settings.recursiveCheck != 0;
    // The explicit std::string argument is needed because the stored value and the literal
    // fallback would otherwise deduce different types for T.
    job.textToAppend = inRangeOr<std::string>("TextToAppend", registryString(value("TextToAppend"), ""), "",
                                              isValidAppendText, reset);
    job.jpegQuality = inRangeOr("JPEGQuality", registryInt(value("JPEGQuality"), DEFAULT_QUALITY), DEFAULT_QUALITY,
                                qualityInRange, reset);

    CResizeObj& r = job.resize;
    // Held in a local: the type is validated here but applied only after the parameters.
    const int type =
        inRangeOr("ResizeType", registryInt(value("ResizeType"), CResizeObj::UNDEFINED), int(CResizeObj::UNDEFINED),
                  resizeTypeInRange, reset);
    r.isoRatio = inRangeOr("IsoRatio", registryDouble(value("IsoRatio"), 1.0), 1.0, ratioFactorInRange, reset);
    // A width of 0 passes without being reset because unsetOrSizeInRange accepts it; whether it
    // can be used is decided with the type below.
    r.isoFixedW = inRangeOr("IsoFixedW", registryInt(value("IsoFixedW"), 0), 0, unsetOrSizeInRange, reset);
    r.isoFixedH = inRangeOr("IsoFixedH", registryInt(value("IsoFixedH"), 0), 0, unsetOrSizeInRange, reset);
    r.isoStd = inRangeOr("IsoStd", registryInt(value("IsoStd"), 3), 3, stdIndexInRange, reset);
    r.aniRatioW = inRangeOr("AniRatioW", registryDouble(value("AniRatioW"), 1.0), 1.0, ratioFactorInRange, reset);
    r.aniRatioH = inRangeOr("AniRatioH", registryDouble(value("AniRatioH"), 1.0), 1.0, ratioFactorInRange, reset);
    r.aniFixedW = inRangeOr("AniFixedW", registryInt(value("AniFixedW"), 0), 0, unsetOrSizeInRange, reset);
    r.aniFixedH = inRangeOr("AniFixedH", registryInt(value("AniFixedH"), 0), 0, unsetOrSizeInRange, reset);
    r.aniStd = inRangeOr("AniStd", registryInt(value("AniStd"), 3), 3, stdIndexInRange, reset);
    // The type last, so that storing a parameter never changes it. A type whose own
    // parameter was out of range, or cannot be used (a fixed width never set), is no
    // geometry at all: a run must not go ahead at a size the user never chose.
    static const char* const ownParameters[][2] = {
        {"IsoRatio", nullptr},  {"IsoFixedW", nullptr}, {"IsoFixedH", nullptr},  {"IsoStd", nullptr},
        {"AniRatioW", "AniRatioH"}, {"AniFixedW", "AniFixedH"}, {"AniStd", nullptr}};
    bool ownReset = false;
    // UNDEFINED has no row, so this bound keeps the lookup inside the table. Example: type 4
    // (ANI_RATIO) with AniRatioH stored as 20 (2000%) finds "AniRatioH" in reset, so ownReset
    // becomes true.
    if (type >= 0 && type < CResizeObj::UNDEFINED)
        for (const char* name : ownParameters[type])
            for (const std::string& was : reset) ownReset = ownReset || (name && was == name);
    r.setType(type);
    // resizeParameterProblem catches a value that passed its own check but cannot serve the type,
    // such as IsoFixedW 0 under ISO_FIXED_W. A type already reset to UNDEFINED above reports no
    // problem here, so "ResizeType" is not named twice.
    if (ownReset || resizeParameterProblem(r)) {
        r.setType(CResizeObj::UNDEFINED);
        reset.emplace_back("ResizeType");
    }

    job.method = inRangeOr("Method", registryInt(value("Method"), 0), 0, methodInRange, reset);
    job.maxMegapixels = inRangeOr("MaxMegapixels",
                                  registryInt(value("MaxMegapixels"), CJobSettings::DEFAULT_MAX_MEGAPIXELS),
                                  int(CJobSettings::DEFAULT_MAX_MEGAPIXELS), maxMegapixelsInRange, reset);
    job.writeDamaged = registryInt(value("WriteDamaged"), 0) != 0;
    job.fastDecode = registryInt(value("FastDecode"), 0) != 0;
    job.applyOrientation = registryInt(value("Orientation"), 1) != 0;
    job.shrinkOnly = registryInt(value("ShrinkOnly"), 0) != 0;
    job.skipExisting = registryInt(value("SkipExisting"), 0) != 0;
    job.metadata = MetadataMode(inRangeOr("Metadata", registryInt(value("Metadata"), int(MetadataMode::Profile)),
                                          int(MetadataMode::Profile), [](int m) { return m >= 0 && m <= 2; }, reset));
    return true;
}

// A refusal means nothing was read, so it is returned ahead of any reset list.
std::string settingsLoadNotice(const CSettingsLoad& report) {
    if (!report.refusal.empty()) return report.refusal;
    if (report.reset.empty()) return {};
    std::string text = "Some stored settings were out of range and have been reset to their defaults: ";
    // Names are joined with ", ", giving for example "IsoRatio, ResizeType".
    for (size_t i = 0; i < report.reset.size(); ++i) text += (i ? ", " : "") + report.reset[i];
    return text;
}

void saveSettings(const CStoredSettings& settings) {
    CRegistryKey key;
    key.setRootKey(HKEY_CURRENT_USER);
    // The second argument lets setKey create the key on a first save.
    key.setKey(SETTINGS_KEY, true);

    const CJobSettings& job = settings.job;
    const CResizeObj& r = job.resize;
    key.writeString("InputDirectory", job.inputDirectory);
    key.writeString("OutputDirectory", job.outputDirectory);
    key.writeBool("RecursiveSearch", settings.recursiveCheck);
    key.writeString("TextToAppend", job.textToAppend);
    key.writeInt("JPEGQuality", job.jpegQuality);
    key.writeInt("ResizeType", r.type);
    key.writeDouble("IsoRatio", r.isoRatio);
    key.writeInt("IsoFixedW", r.isoFixedW);
    key.writeInt("IsoFixedH", r.isoFixedH);
    key.writeInt("IsoStd", r.isoStd);
    key.writeDouble("AniRatioW", r.aniRatioW);
    key.writeDouble("AniRatioH", r.aniRatioH);
    key.writeInt("AniFixedW", r.aniFixedW);
    key.writeInt("AniFixedH", r.aniFixedH);
    key.writeInt("AniStd", r.aniStd);
    key.writeInt("Method", job.method);
    key.writeInt("MaxMegapixels", job.maxMegapixels);
    key.writeBool("WriteDamaged", job.writeDamaged ? 1 : 0);
    key.writeBool("FastDecode", job.fastDecode ? 1 : 0);
    key.writeBool("Orientation", job.applyOrientation ? 1 : 0);
    key.writeBool("ShrinkOnly", job.shrinkOnly ? 1 : 0);
    key.writeBool("SkipExisting", job.skipExisting ? 1 : 0);
    key.writeInt("Metadata", int(job.metadata));
}
