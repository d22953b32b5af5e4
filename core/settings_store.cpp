#include "core/settings_store.h"

#include "core/registry_key.h"

bool loadSettings(CStoredSettings& settings) {
    CRegistryKey key;
    key.setRootKey(HKEY_CURRENT_USER);
    if (!key.setKey(SETTINGS_KEY, false)) return false;

    CJobSettings& job = settings.job;
    job.inputDirectory = key.readString("InputDirectory", "");
    job.outputDirectory = key.readString("OutputDirectory", "");
    settings.recursiveCheck = key.readBool("RecursiveSearch", 1);
    job.recursiveSearch = settings.recursiveCheck != 0;
    job.textToAppend = key.readString("TextToAppend", "");
    job.jpegQuality = key.readInt("JPEGQuality", 80);

    CResizeObj& r = job.resize;
    r.isoRatio = key.readDouble("IsoRatio", 1.0);
    r.isoFixedW = key.readInt("IsoFixedW", 0);
    r.isoFixedH = key.readInt("IsoFixedH", 0);
    r.isoStd = CResizeObj::clampStdIndex(key.readInt("IsoStd", 3));
    r.aniRatioH = key.readDouble("AniRatioH", 1.0);
    r.aniRatioW = key.readDouble("AniRatioW", 1.0);
    r.aniFixedH = key.readInt("AniFixedH", 0);
    r.aniFixedW = key.readInt("AniFixedW", 0);
    r.aniStd = CResizeObj::clampStdIndex(key.readInt("AniStd", 3));
    r.setType(key.readInt("ResizeType", CResizeObj::UNDEFINED));

    job.method = key.readInt("Method", 0);
    const int limit = key.readInt("MaxMegapixels", CJobSettings::DEFAULT_MAX_MEGAPIXELS);
    job.maxMegapixels = limit >= 1 ? limit : CJobSettings::DEFAULT_MAX_MEGAPIXELS;
    return true;
}

void saveSettings(const CStoredSettings& settings) {
    CRegistryKey key;
    key.setRootKey(HKEY_CURRENT_USER);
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
}
