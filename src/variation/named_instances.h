#pragma once
// Named instances: named locations of the design space (fvar instance records, the instances of a
// designspace or .glyphs source, the rows of the instances panel).
//
// A TVarInstance holds its location in design coordinates (one single per used axis, at the axis's
// location index), its style and PostScript names with the name IDs they were given, the font names to
// use when the instance becomes a font of its own, OS/2 classification values and the include flag
// (exported to fvar). TVarInstances is the font's list of them, bound to the font's axis list.
//
// Project stream of the list (little-endian; versions 1 to 4 are read, 4 is written):
//   int32 version, int32 count, then per instance:
//     uint16 flags, big-endian
//     coordinates (int32 count, singles)
//     style name, PostScript name         (name lists; the older name-list form below version 2)
//     --- the instance ends here below version 3 ---
//     byte include                          (version 4 and up)
//     typographic family, typographic subfamily   (version 4 and up)
//     font family, font subfamily, unique font ID, full font name, version, compatible full,
//     PostScript CID findfont name, WWS family, WWS subfamily   (version 3 and up)
//     int32 weight class, int32 width class, ten PANOSE bytes, int32 family class (version 3 and up)
// Fields an older stream lacks keep their initial values (weight 400, width 5, not included).

#include "fontdata/names/localized_names.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TNameList;
class TIntegerList;
class TVariationAxes;
struct TCombinedInstanceProperties;

// The version SaveToProjectStream writes and the newest LoadFromProjectStream reads.
inline constexpr int32_t kVarInstancesStreamVersion = 4;
// PostScriptNameID of an instance without a PostScript name (fvar writes no PostScript name ID then).
inline constexpr int32_t kNoPostScriptNameID = 0xFFFF;

class TVarInstance : public TObjectEx {
    QM_CLASS(TVarInstance, TObjectEx)
public:
    TVarInstance();
    TVarInstance(const TVarInstance&) = delete;
    TVarInstance& operator=(const TVarInstance&) = delete;
    ~TVarInstance() override;

    // Everything but fItemIndex and fSelected.
    void Assign(const TVarInstance& aSource);
    // Gives the style name (mode vniSubfamily) and the PostScript name (mode vniPostScript) their name
    // IDs; an empty default PostScript name gets kNoPostScriptNameID.
    void AddToName(TNameList& aNameTable);
    // Takes over a name record of the font whose ID is this instance's style or PostScript name ID.
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);

    // aVersion is the list's stream version.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion);
    void SaveToProjectStream(TStream& aStream) const;

    int32_t fItemIndex = 0;
    bool fInclude = false;
    bool fSelected = false;
    TVarCoordinates fCoordinates;
    TSingleNameList fStyleName;
    TSingleNameList fNamePostScript;
    TSingleNameList fNameTypographicFamily;
    TSingleNameList fNameTypographicSubfamily;
    TSingleNameList fNameFontFamily;
    TSingleNameList fNameFontSubfamily;
    TSingleNameList fNameUniqueFontID;
    TSingleNameList fNameFullFontName;
    TSingleNameList fNameVersion;
    TSingleNameList fNameCompatibleFull;
    TSingleNameList fNamePostScriptCIDFindfontName;
    TSingleNameList fNameWWSFamily;
    TSingleNameList fNameWWSSubfamily;
    int32_t fWeightClass = 400;
    int32_t fWidthClass = 5;
    // Class in the high byte, subclass in the low byte.
    int32_t fFamilyClass = 0;
    TPanose fPanose;
    // Copied by Assign, not streamed.
    uint32_t fSelection = 0;
    int32_t SubfamilyNameID = -1;
    int32_t PostScriptNameID = -1;
    // The fvar instance flags as read from a font.
    uint16_t flags = 0;
};

class TVarInstances : public TObjectEx, public TObjectList<TVarInstance> {
    QM_CLASS(TVarInstances, TObjectEx)
public:
    // aVariationAxes is the font's axis list (not owned).
    explicit TVarInstances(TVariationAxes* aVariationAxes);
    TVarInstances(const TVarInstances&) = delete;
    TVarInstances& operator=(const TVarInstances&) = delete;
    ~TVarInstances() override;

    TVarInstance* Instances(int32_t aIndex) const { return Items(aIndex); }

    TVarInstance* AddInstance();
    void DeleteInstance(int32_t aIndex);
    // Copies of the source's instances; the stand-by instance is not copied.
    void Assign(const TVarInstances& aSource);
    // The first instance whose coordinates equal aCoordinates (TVarCoordinates::Equals); -1 / null.
    int32_t FindByCoordinates(const TVarCoordinates& aCoordinates) const;
    bool FindByCoordinates(const TVarCoordinates& aCoordinates, TVarInstance*& aVarInstance) const;
    TVarInstance* ForceInstance(const TVarCoordinates& aCoordinates);
    // Exact, case-sensitive comparison with the default style name.
    TVarInstance* FindBySubfamilyName(std::u16string_view aName) const;
    TVarInstance* SingleSelected() const;
    // Moves the instance at aCoordinates to the front.
    void SetFirst(const TVarCoordinates& aCoordinates);
    int32_t IncludesCount() const;
    // Some included instance has a PostScript name ID other than 6 and kNoPostScriptNameID.
    bool IncludesPostScriptNames() const;
    void AddToName(TNameList& aNameTable);
    // Offers the record to every instance; True when any took it.
    bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, std::u16string_view aNameString);

    // Mirror the axis list's edits in every instance's coordinates; aIndex < 0 appends.
    void AddVariationAxis(int32_t aIndex);
    void DeleteVariationAxis(int32_t aIndex);
    void MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo);

    // Gives a used "wght" or "wdth" axis without a value map the map of the instances' weight (width)
    // classes to their coordinates. The axis stays linear when the instances do not describe a map: one
    // class at two locations, or locations that do not rise with the class.
    void ForceAxisMappings();
    // By coordinates, position by position.
    void SortByTags();
    TCombinedInstanceProperties CalcCombinedProperties() const;

    void RebuildIds();
    void ClearSelection();
    void SyncSelection(TIntegerList& aSelection, bool aToList);

    // Raises EReadError for a version above kVarInstancesStreamVersion or a count the stream cannot hold.
    void LoadFromProjectStream(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;
    // Every instance's coordinates, no count; reading overwrites the existing instances' coordinates.
    void LoadFromUndoStreamAxis(TStream& aStream);
    void SaveToUndoStreamAxis(TStream& aStream) const;

    TVariationAxes* fVariationAxes = nullptr;
    // Weight 400, width 5: the default instance when none lies at the default master.
    std::unique_ptr<TVarInstance> fDummy;
};

} // namespace qm
