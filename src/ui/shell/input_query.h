#pragma once
// The input box of the forms: one line of text under a prompt, with OK and Cancel.

#include <string>

class QWidget;

namespace qm {

// Modal over aParent with the caption and prompt, the edit holding aValue. True on OK, aValue then the
// text as typed; on Cancel aValue stays.
bool ExecuteInputQuery(QWidget* aParent, const std::u16string& aCaption, const std::u16string& aPrompt,
                       std::u16string& aValue);

} // namespace qm
