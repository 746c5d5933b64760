/*
 * Turns factory programs and user files into uniform browser rows and holds the rules that
 * classify, describe, filter and order them. Keywords in a preset's name give the row its
 * category, which then drives the filter, the character text and the ranks used for sorting. The
 * tables are searched from the top and the first match decides, so the order of their entries is
 * part of the behaviour.
 */
#include "editor/PresetBrowserModel.h"

#include <algorithm>
#include <initializer_list>

namespace vlm::ui
{
const juce::String allCategoryLabel { "All" };

namespace
{
    struct KeywordRule
    {
        std::initializer_list<const char*> keywords;
        const char* category;
    };

    // Tried in this order; the first rule with a keyword in the name decides, so
    // "808 Kick" is an 808 bass and "Init Bass" stays an Init.
    const KeywordRule keywordRules[] {
        { { "Init" }, "Init" },
        { { "Showcase", "Warm Ceiling", "Warm Weight" }, "Showcase" },
        { { "808" }, "808 Bass" },
        { { "Kick" }, "Kick" },
        { { "Snare" }, "Snare" },
        { { "Hat" }, "Hi-Hat" },
        { { "Bass" }, "Bass" },
        { { "Acid" }, "Acid" },
        { { "Lead" }, "Lead" },
        { { "Pad" }, "Pad" },
        { { "Arp" }, "Arp / Sequence" },
        { { "Synth" }, "Synth" },
        { { "Drum" }, "Drum Bus" },
        { { "Parallel" }, "Parallel Dirt" },
        { { "PreMaster", "Pre-Master" }, "Pre-Master" },
        { { "Mix" }, "Mix Bus" },
        { { "FX" }, "FX" },
        { { "Utility", "Safe", "Tamer" }, "Utility Clip" },
    };

    struct CharacterRule
    {
        const char* key;
        const char* text;
    };

    const CharacterRule characterByCategory[] {
        { "808 Bass", "sub / speaker / growl" },
        { "Bass", "weight / harmonic / club" },
        { "Kick", "thump / punch / ceiling" },
        { "Snare", "crack / body / bite" },
        { "Hi-Hat", "sizzle / smooth / bright" },
        { "Drum Bus", "warm / glue / slam" },
        { "Parallel Dirt", "parallel / dirt / return" },
        { "Pre-Master", "ceiling / clean / loud" },
        { "Acid", "acid / resonance / bite" },
        { "Lead", "forward / glossy / edge" },
        { "Synth", "wide / warm / bloom" },
        { "Pad", "wide / warm / bloom" },
    };

    // For the categories above that say nothing about the sound; "Heat" is
    // tested before "Steel" so "Steel Heat Glue" reads as heat.
    const CharacterRule characterByName[] {
        { "Heat", "heat / asym / dirt" },
        { "Alloy", "rounded / glue / warm" },
        { "Steel", "clean / clip / punch" },
    };

    // Lies above the last index of the display order, 18, so categories outside that table, such
    // as "User", sort behind the known ones.
    constexpr int unknownCategoryRank = 1000;
} // namespace

const juce::StringArray& browserCategoryOrder()
{
    // Built on the first call and shared from then on. The labels must equal the category strings
    // in keywordRules letter for letter, or a category falls to the unknown rank.
    static const juce::StringArray order {
        "All",
        "Init",
        "Showcase",
        "Lead",
        "Synth",
        "Pad",
        "Arp / Sequence",
        "Drum Bus",
        "Kick",
        "Snare",
        "Hi-Hat",
        "Bass",
        "808 Bass",
        "Acid",
        "Parallel Dirt",
        "Mix Bus",
        "Pre-Master",
        "FX",
        "Utility Clip",
    };
    return order;
}

// Keywords match as substrings, and the rule order counts, not the position in the name: "Synth
// Bass" becomes "Bass" because that rule stands before "Synth".
juce::String browserCategoryForName (const juce::String& name, const juce::String& fallback)
{
    for (const auto& rule : keywordRules)
        for (const auto* keyword : rule.keywords)
            if (name.contains (keyword))
                return rule.category;

    return fallback;
}

int browserCategoryRank (const juce::String& category)
{
    const auto& order = browserCategoryOrder();

    for (int i = 0; i < order.size(); ++i)
        if (order[i] == category)
            return i;

    return unknownCategoryRank;
}

// The category outranks the name: "Heat Kick" in category "Kick" reads "thump / punch / ceiling".
// Only categories without an entry, such as "Showcase" or "User", get as far as the name.
juce::String presetCharacterText (const BrowserPresetItem& item)
{
    for (const auto& rule : characterByCategory)
        if (item.category == rule.key)
            return rule.text;

    for (const auto& rule : characterByName)
        if (item.name.contains (rule.key))
            return rule.text;

    return "warm / saturated / club";
}

// The caller must pass "no category" as an empty string; the label "All" would be compared
// literally, like any other category.
bool passesBrowserFilter (const BrowserPresetItem& item, int bank, const juce::String& categoryFilter, const juce::String& typeFilter)
{
    return item.bank == bank
           && (categoryFilter.isEmpty() || categoryFilter == item.category)
           && (typeFilter.isEmpty() || typeFilter == item.type);
}

void sortCategoriesForDisplay (std::vector<juce::String>& categories)
{
    const auto displayOrder = [] (const juce::String& a, const juce::String& b)
    {
        const auto ra = browserCategoryRank (a);
        const auto rb = browserCategoryRank (b);
        return ra != rb ? ra < rb : a.compare (b) < 0;
    };

    std::stable_sort (categories.begin(), categories.end(), displayOrder);
}

BrowserPresetItem makeFactoryBrowserItem (const FactoryPreset& preset, int index)
{
    BrowserPresetItem item;
    item.bank = 1;
    item.index = index;
    // The name's keywords win over the program's own category, which survives as the type: "Deep
    // Kick" filed under "Bass" gets category "Kick" and type "Bass".
    item.category = browserCategoryForName (preset.name, preset.category);
    item.type = preset.category;
    item.name = preset.name;
    item.rating = juce::jlimit (0, 5, static_cast<int> (preset.rating));
    return item;
}

BrowserPresetItem makeUserBrowserItem (const juce::File& file, int index)
{
    BrowserPresetItem item;
    item.bank = 2;
    item.index = index;
    item.name = file.getFileNameWithoutExtension();
    // Needs the name set just above. A file named "808 Night" lands in "808 Bass"; one without a
    // keyword stays in "User".
    item.category = browserCategoryForName (item.name, "User");
    item.type = "User";
    item.path = file.getFullPathName();
    item.rating = 0;
    return item;
}

// Must stay a strict weak ordering: rows equal in every compared field return false both ways, and
// a stable sort then leaves them in their incoming order.
bool BrowserSortOrder::operator() (const BrowserPresetItem& a, const BrowserPresetItem& b) const
{
    // Pinning ignores the direction: with pinRating 3 and ratings descending, the order is 3, 5,
    // 4, 2, 1, 0.
    if (pinRating > 0)
    {
        const auto aPinned = a.rating == pinRating;
        const auto bPinned = b.rating == pinRating;

        if (aPinned != bPinned)
            return aPinned;
    }

    if (sortKey == byCategory)
    {
        if (a.category != b.category)
        {
            const auto ra = browserCategoryRank (a.category);
            const auto rb = browserCategoryRank (b.category);

            // Descending reverses the ranks, so categories of rank 1000 then come first.
            if (ra != rb)
                return descending ? ra > rb : ra < rb;

            const auto order = a.category.compare (b.category);
            return descending ? order > 0 : order < 0;
        }
    }
    else if (sortKey == byRating)
    {
        if (a.rating != b.rating)
            return descending ? a.rating > b.rating : a.rating < b.rating;
    }
    else
    {
        if (a.name == b.name)
            return false;

        const auto order = a.name.compare (b.name);
        return descending ? order > 0 : order < 0;
    }

    // Rows the key cannot tell apart stand by name, always ascending.
    return a.name.compare (b.name) < 0;
}
} // namespace vlm::ui
