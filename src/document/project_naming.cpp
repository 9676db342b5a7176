/*
 * Restores font names from a versioned stream into the global metrics and one variation instance.
 * The version number decides which parts are present, and they are read strictly in sequence.
 * Default names come first, then the custom name records are laid over them by name ID and
 * language.
 */
#include "document/project_naming.h"

#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "variation/named_instances.h"

#include <array>

namespace qm {

// Scans the whole list, so one name ID may supply several languages; without a match the target
// stays as it was.
void TFontNaming::FillFromCustom(TSingleNameList& aSingleNameList, int32_t aNameID) const {
    for (const TNameInfo* info : fNameInfoList) {
        if (info->NameID == aNameID) {
            aSingleNameList.ForceName(info->LanguageID, info->NameString);
        }
    }
}

void TFontNaming::LoadFromStream(TStream& aStream, TGlobalMetrics& aGlobalMetrics,
                                 TVarInstance& aVarInstance) {
    TGlobalMetrics& m = aGlobalMetrics;
    TVarInstance& v = aVarInstance;
    // Version 2, for example, clears the custom list and reads 3 + 19 strings; version 7 reads the
    // list, one byte and 25 strings.
    const int32_t version = StreamReadInteger(aStream);
    if (version >= 3) {
        fNameInfoList.LoadFromStream(aStream);
        // Only versions 3 and 4 get here; the update must precede the lookups at the end, which
        // use the list.
        if (version <= 4) {
            fNameInfoList.UpdateTagsToV5();
        }
    } else {
        // Drops records from an earlier load, which would otherwise be applied to this font.
        fNameInfoList.Clear();
    }
    if (version >= 4) {
        // The value is discarded, but the byte must be consumed or every following string would be
        // read one byte off.
        ReadUInt8(aStream);
    }
    // The order of entries in these three arrays is the stream order. Strings are assigned by
    // position alone, so moving an entry would put names in the wrong lists.
    const std::array<TSingleNameList*, 3> groupA = {&v.fNameFullFontName, &v.fNameFontFamily,
                                                    &m.NameCopyright()};
    const std::array<TSingleNameList*, 19> groupB = {
        &v.fNameFontSubfamily,  &m.FontName(),        &v.fStyleName,
        &v.fNameWWSFamily,      &v.fNameWWSSubfamily, &v.fNameVersion,
        &v.fNameUniqueFontID,   &v.fNamePostScript,   &v.fNamePostScriptCIDFindfontName,
        &v.fNameCompatibleFull, &m.NameSample(),      &m.NameTrademark(),
        &m.NameLicense(),       &m.NameLicenseURL(),  &m.NameVendor(),
        &m.NameVendorURL(),     &m.NameDesigner(),    &m.NameDesignerURL(),
        &m.NameDescription()};
    const std::array<TSingleNameList*, 3> groupC = {
        &m.NamePaletteBackgroundLight(), &m.NamePaletteBackgroundDark(), &m.NameVarPostScriptPrefix()};
    auto readGroup = [&](const auto& aGroup) {
        for (TSingleNameList* list : aGroup) {
            list->SetDefaultName(StreamReadUnicodeString(aStream));
        }
    };
    if (version >= 1) {
        readGroup(groupA);
    }
    if (version >= 2) {
        readGroup(groupB);
    }
    if (version >= 7) {
        readGroup(groupC);
    }
    // Name ID 15 and those above 25 have no list here.
    const std::array<std::pair<int32_t, TSingleNameList*>, 25> byNameID = {{
        {0, &m.NameCopyright()},
        {1, &v.fNameFontFamily},
        {2, &v.fNameFontSubfamily},
        {3, &v.fNameUniqueFontID},
        {4, &v.fNameFullFontName},
        {5, &v.fNameVersion},
        {6, &v.fNamePostScript},
        {7, &m.NameTrademark()},
        {8, &m.NameVendor()},
        {9, &m.NameDesigner()},
        {10, &m.NameDescription()},
        {11, &m.NameVendorURL()},
        {12, &m.NameDesignerURL()},
        {13, &m.NameLicense()},
        {14, &m.NameLicenseURL()},
        {16, &m.FontName()},
        {17, &v.fStyleName},
        {18, &v.fNameCompatibleFull},
        {19, &m.NameSample()},
        {20, &v.fNamePostScriptCIDFindfontName},
        {21, &v.fNameWWSFamily},
        {22, &v.fNameWWSSubfamily},
        {23, &m.NamePaletteBackgroundLight()},
        {24, &m.NamePaletteBackgroundDark()},
        {25, &m.NameVarPostScriptPrefix()},
    }};
    // Runs after the defaults are set, for every version; below version 3 the list is empty and
    // nothing changes.
    for (const auto& [nameID, list] : byNameID) {
        FillFromCustom(*list, nameID);
    }
}

} // namespace qm
