// The edits of an element list that visit every element in order and leave the work to the element
// (a path transforms, reverses or rounds its contour; a component its member), plus the move of every
// member of one glyph.

#include "geometry/contour_direction.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"

namespace qm {

void TOutlineElements::MoveGlyph(const TGlyphContainer* aGlyph, double aDiffX, double aDiffY) {
    if (aGlyph == nullptr) {
        return;
    }
    for (TOutlineElement* element : *this) {
        TOutlineComponent* component = element->AsComponent();
        if (component != nullptr && GetMemberGlyph(component->fCompositeMember.get()) == aGlyph) {
            component->CompositeMember().Move(aDiffX, aDiffY);
            Changed();
        }
    }
}

void TOutlineElements::TransMatrix(const TCM& aMatrix) {
    for (TOutlineElement* element : *this) {
        element->TransMatrix(aMatrix);
    }
}

void TOutlineElements::TransMatrixEx(const TCM& aMatrix) {
    for (TOutlineElement* element : *this) {
        element->TransMatrixEx(aMatrix);
    }
}

void TOutlineElements::ChangeContourDirections() {
    for (TOutlineElement* element : *this) {
        element->ChangeContourDirection();
    }
}

void TOutlineElements::RoundCoordinatesEx(int32_t aDecimals) {
    for (TOutlineElement* element : *this) {
        element->RoundCoordinatesEx(aDecimals);
    }
}

void TOutlineElements::UpdateContourDirections() {
    for (TOutlineElement* element : *this) {
        if (TOutlinePath* path = element->AsPath()) {
            UpdateDirection(path->Contour());
        }
    }
}

} // namespace qm
