// Installed font files through fontconfig: a listing of every face with only its file asked for.

#include "platform/installed_font_files.h"

#include "rtl/strings.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace qm {

namespace {

struct TFontconfigObjectFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// fontconfig reads its configuration once; later listings reuse it (FcConfigGetCurrent is safe from
// any thread once the configuration exists).
bool FontconfigReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = FcInit() == FcTrue; });
    return ready;
}

} // namespace

std::vector<std::u16string> ListInstalledFontFiles() {
    std::vector<std::u16string> files;
    if (!FontconfigReady()) {
        return files;
    }
    // Fonts installed since the last listing: fontconfig rescans its folders when they changed (at most
    // as often as its rescan interval allows).
    FcInitBringUptoDate();
    std::unique_ptr<FcPattern, TFontconfigObjectFree> pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, TFontconfigObjectFree> objects(FcObjectSetBuild(FC_FILE, nullptr));
    if (!pattern || !objects) {
        return files;
    }
    std::unique_ptr<FcFontSet, TFontconfigObjectFree> fonts(
        FcFontList(FcConfigGetCurrent(), pattern.get(), objects.get()));
    if (!fonts) {
        return files;
    }
    std::set<std::string> seen;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) {
            continue;
        }
        const std::string path(reinterpret_cast<const char*>(file));
        if (!path.empty() && seen.insert(path).second) {
            files.push_back(Utf8ToUtf16(path));
        }
    }
    return files;
}

} // namespace qm
