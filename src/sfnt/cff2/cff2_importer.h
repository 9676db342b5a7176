#pragma once
// TCFF2Importer reads a CFF2 table once, at import, straight into the font container: the header, Top
// DICT, global subroutines, CharStrings, Font DICT Select, Font DICTs with their Private DICTs and local
// subroutines, and the variation store. It makes sure a master exists at every region peak of the store
// and then runs every charstring once per master, so that every master layer of every glyph receives a
// complete cubic outline.
//
// The font container must already hold its glyphs (as many as the CharStrings), its axes and its
// masters. Every problem raises (Exception, or FontException for an unreadable real number, a variation
// store of more regions than one blend can take, a blend or FDSelect entry naming missing data) and so
// fails the import; masters made and outlines drawn before it stay in the container.

#include "fontdata/streams/font_record_layout.h"
#include "foundation/base_object.h"

#include <memory>

namespace qm {

// The CFF2 header; the Top DICT follows it.
struct TCFF2Header {
    uint8_t majorVersion = 0;
    uint8_t minorVersion = 0;
    uint8_t headerSize = 0;
    uint16_t topDictLength = 0;
};
constexpr TRecordLayout kCFF2HeaderLayout{
    TRecordField{u"majorVersion", &TCFF2Header::majorVersion},
    TRecordField{u"minorVersion", &TCFF2Header::minorVersion},
    TRecordField{u"headerSize", &TCFF2Header::headerSize},
    TRecordField{u"topDictLength", &TCFF2Header::topDictLength},
};
static_assert(kCFF2HeaderLayout.Size == 5);

class TFontContainer;
class TItemVariationStore;
class TStream;

namespace cff2 {
class TCharStrings;
class TFontDICTSelect;
class TIndex;
class TPrivateDICTs;
class TTopDICT;
} // namespace cff2

class TCFF2Importer : public TObjectEx {
    QM_CLASS(TCFF2Importer, TObjectEx)
public:
    explicit TCFF2Importer(TFontContainer* aFontContainer);
    TCFF2Importer(const TCFF2Importer&) = delete;
    TCFF2Importer& operator=(const TCFF2Importer&) = delete;
    ~TCFF2Importer() override;

    // aStream holds the raw table; it is read from its start whatever its position.
    void LoadFromCFF2Table(TStream& aStream);

private:
    void ReadFontDICTs(TStream& aStream);
    void ForcePeakMasters();
    void BuildOutlines();

    TFontContainer* fFontContainer;
    std::unique_ptr<cff2::TTopDICT> fTopDICT;
    std::unique_ptr<cff2::TIndex> fGlobalSubrINDEX;
    std::unique_ptr<cff2::TCharStrings> fCharStringINDEX;
    std::unique_ptr<cff2::TFontDICTSelect> fFontDICTSelect;
    std::unique_ptr<cff2::TIndex> fFontDICTINDEX;
    std::unique_ptr<cff2::TPrivateDICTs> fPrivateDICTs;
    std::unique_ptr<TItemVariationStore> fItemVariationStore;
};

} // namespace qm
