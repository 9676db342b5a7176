#include "fontcontainer/uni_var_sequences.h"

#include "fontcontainer/glyph_container.h"

#include <memory>

namespace qm {

TUniVarSequence* TUniVarSequences::AddSequence(int32_t aBase, int32_t aSelector, TGlyphContainer* aGlyph) {
    auto sequence = std::make_unique<TUniVarSequence>();
    sequence->Base = aBase;
    sequence->Selector = aSelector;
    sequence->Glyph = aGlyph;
    TUniVarSequence* result = sequence.get();
    Add(std::move(sequence));
    return result;
}

void TUniVarSequences::DeleteMarkedGlyphs() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TGlyphContainer* glyph = Items(i)->Glyph;
        if (glyph != nullptr && glyph->fStates.Contains(TGlyphContainerState::gsDeletePending)) {
            Delete(i);
        }
    }
}

} // namespace qm
