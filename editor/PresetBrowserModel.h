#pragma once

#include "engine/FactoryPresets.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vlm::ui
{
// One row of the preset browser: a factory program or a user preset file.
// All comparisons below are juce::String's own: exact, case-sensitive, and in
// code-point order.
struct BrowserPresetItem
{
    int bank = 1; // 1 = factory bank, 2 = user bank
    int index = 0; // factory: table index; user: position in the listing
    juce::String category; // browser category, from browserCategoryForName
    juce::String type; // factory: the program's own category; user: "User"
    juce::String name; // program name, or file name without extension
    juce::String path; // user file's full path; empty for factory rows
    int rating = 0; // 0..5
};

// Names the category row that stands for no category filter: "All".
extern const juce::String allCategoryLabel;

// The browser's categories in display order, "All" first.
const juce::StringArray& browserCategoryOrder();

// The browser category that keywords of a preset name put it in (case-sensitive,
// first keyword rule wins), else the fallback unchanged.
juce::String browserCategoryForName (const juce::String& name, const juce::String& fallback);

// Position in browserCategoryOrder, or 1000 for a category outside it.
int browserCategoryRank (const juce::String& category);

// The three-word text shown beside a preset, such as "warm / glue / slam".
juce::String presetCharacterText (const BrowserPresetItem& item);

// A row passes when it belongs to the bank and matches both filters; an empty
// filter matches every row.
bool passesBrowserFilter (const BrowserPresetItem& item, int bank, const juce::String& categoryFilter, const juce::String& typeFilter);

// Puts categories in display order: by rank, unknown ones after the known in
// string order. Stable.
void sortCategoriesForDisplay (std::vector<juce::String>& categories);

// The browser row of factory program i and of the k-th listed user preset file.
BrowserPresetItem makeFactoryBrowserItem (const FactoryPreset& preset, int index);
BrowserPresetItem makeUserBrowserItem (const juce::File& file, int index);

// The item ids of the browser's Sort combo box; any other value sorts by name.
enum BrowserSortKey : int
{
    byName = 1,
    byCategory = 2,
    byRating = 3
};

// The preset list's order, for use with a stable sort. Rows rated pinRating
// (when above 0) go first; then the key in the chosen direction; rows the key
// cannot tell apart stand by name ascending, whatever the direction.
struct BrowserSortOrder
{
    int pinRating = 0;
    int sortKey = byName;
    bool descending = false;

    bool operator() (const BrowserPresetItem& a, const BrowserPresetItem& b) const;
};
} // namespace vlm::ui
