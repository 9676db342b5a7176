#pragma once
// The add wizard, the rename dialog and the tag dialog run for the feature tree's selection, as the
// features frame's commands run them: each fills its dialog from the items selected in the tree, shows it
// modally and, on OK, leaves the model changed (the add wizard also suggests the added items for the
// tree's focus and recounts the references). The caller then rebuilds the tree and reports the change of
// layout data; nothing needs doing when they return false (cancelled, or nothing to act on).

class QWidget;

namespace qm {

class TVirtualKerningFeatureTree;

bool ExecuteAddItem(TVirtualKerningFeatureTree& aTree, QWidget* aParent);
bool ExecuteRename(TVirtualKerningFeatureTree& aTree, QWidget* aParent);
bool ExecuteChangeTag(TVirtualKerningFeatureTree& aTree, QWidget* aParent);

} // namespace qm
