#pragma once
// TFontNaming: the naming block "PROP" of older projects, read into the name lists of a font's global
// metrics and of its default instance. Nothing writes this block any more.
//
// Layout (little-endian; a string is an Int32 count of UTF-16 code units, then the units, a count of 0
// or less the empty string):
//   Int32 version
//   version >= 3: name records (Int32 count, then per record Int32 language, Int32 name ID, string)
//   version >= 4: one byte, ignored
//   version >= 1: 3 strings (full name, family, copyright)
//   version >= 2: 19 strings (subfamily, font name, style name, WWS family and subfamily, version,
//                 unique ID, PostScript name, CID findfont name, compatible full name, sample text,
//                 trademark, license, license URL, vendor, vendor URL, designer, designer URL,
//                 description)
//   version >= 7: 3 strings (palette light and dark background names, variation PostScript prefix)
// Each string becomes the default name of its list; then the name records set the name of their
// language in the list of their name ID (so a record of language 1033 replaces the string).

#include "fontdata/names/localized_names.h"
#include "foundation/base_object.h"

#include <cstdint>

namespace qm {

class TStream;
class TGlobalMetrics;
class TVarInstance;

class TFontNaming : public TObjectEx {
    QM_CLASS(TFontNaming, TObjectEx)
public:
    TFontNaming() = default;

    // Reads the block from the stream's position into the lists; a string or record cut short raises the
    // stream's read error.
    void LoadFromStream(TStream& aStream, TGlobalMetrics& aGlobalMetrics, TVarInstance& aVarInstance);
    // Sets, in list order, the name of each record with that name ID in the list.
    void FillFromCustom(TSingleNameList& aSingleNameList, int32_t aNameID) const;

    const TNameInfoList& NameInfoList() const { return fNameInfoList; }

private:
    TNameInfoList fNameInfoList;
};

} // namespace qm
