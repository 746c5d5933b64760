/*
 * Checks the logic behind the preset browser's rows without opening any window. Tables of cases
 * drive the functions that derive a category from a preset's name, rank and sort categories,
 * choose the character text, order rows and filter them. The last test builds rows from the
 * factory presets and from file names, which ties the category rules to the items the browser
 * lists. Category names and their ranks run through all of it, so a change to the keyword rules or
 * the display order shows up in several tables.
 */
#include "editor/PresetBrowserModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vlm;
using namespace vlm::ui;

namespace
{
// The fallback is the category returned unchanged when no keyword in the name matches.
struct CategoryCase
{
    const char* name;
    const char* fallback;
    const char* expected;
};

const CategoryCase categoryCases[] {
    // Every rule once, in rule order.
    { "Init", "Init", "Init" },
    { "My Showcase", "User", "Showcase" },
    { "Drum Warm Ceiling", "Drum Bus", "Showcase" },
    { "808 Warm Weight", "Bass / 808", "Showcase" },
    { "808 Heat Speaker Slam", "Bass / 808", "808 Bass" },
    { "Kick Low Punch", "Kick", "Kick" },
    { "Snare Crack Heat", "Snare", "Snare" },
    { "Hat Grain Control", "Hi-Hat", "Hi-Hat" },
    { "Bass Warm Pressure", "Bass", "Bass" },
    { "Acid Line", "User", "Acid" },
    { "Lead Edge Cutter", "Lead Synth", "Lead" },
    { "Pad Ceiling Glue", "Synth", "Pad" },
    { "Arp Bright Density", "Synth", "Arp / Sequence" },
    { "Synth Stack Lift", "Synth", "Synth" },
    { "Drum Heat Slam", "Drum Bus", "Drum Bus" },
    { "Parallel Heat Return", "Parallel Dirt", "Parallel Dirt" },
    { "Loud PreMaster", "User", "Pre-Master" },
    { "Loud Pre-Master", "User", "Pre-Master" },
    { "Mix Glue", "Mix Bus", "Mix Bus" },
    { "FX Heat Smoke", "FX", "FX" },
    { "Utility Trim", "User", "Utility Clip" },
    { "Safe Ceiling", "User", "Utility Clip" },
    { "Peak Tamer", "User", "Utility Clip" },
    // Earlier rules win over later ones.
    { "808 Kick", "User", "808 Bass" },
    { "Bass Kick", "User", "Kick" },
    { "Warm Weight Bass", "User", "Showcase" },
    { "Hi Hat Crisp", "User", "Hi-Hat" },
    { "Init Bass", "User", "Init" },
    { "Pad Synth", "User", "Pad" },
    { "Parallel Mix", "User", "Parallel Dirt" },
    // Keywords are case-sensitive; no match keeps the fallback as it is.
    { "hat pattern", "User", "User" },
    { "premaster", "User", "User" },
    { "Remix", "User", "User" },
    { "init", "User", "User" },
    { "KICK", "Custom", "Custom" },
    { "", "Odd Fallback", "Odd Fallback" },
    { "Warm ceiling", "User", "User" },
};

TEST (PresetBrowserModelTest, CategoryForNameFollowsKeywordOrderAndCase)
{
    // The expected text is wrapped in a juce::String so that characters are compared and not
    // pointers.
    for (const auto& c : categoryCases)
        EXPECT_EQ (browserCategoryForName (c.name, c.fallback), juce::String (c.expected)) << "name '" << c.name << "'";
}

// The rank is the position in browserCategoryOrder(), and a category missing from that list gets
// 1000, which puts it after the listed ones. The whole name must match, case included: "Lead" is
// 3, while "Lead Synth" and "all" are 1000.
TEST (PresetBrowserModelTest, CategoryRankIsDisplayPositionOrThousand)
{
    const struct
    {
        const char* category;
        int rank;
    } cases[] {
        { "All", 0 },
        { "Init", 1 },
        { "Showcase", 2 },
        { "Lead", 3 },
        { "Arp / Sequence", 6 },
        { "Kick", 8 },
        { "Hi-Hat", 10 },
        { "808 Bass", 12 },
        { "Pre-Master", 16 },
        { "Utility Clip", 18 },
        { "User", 1000 },
        { "", 1000 },
        { "all", 1000 },
        { "Lead Synth", 1000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (browserCategoryRank (c.category), c.rank) << "category '" << c.category << "'";

    // Nineteen entries give ranks 0 to 18, so "Utility Clip" at 18 is the last listed category.
    // Adding a category changes this count and the ranks after it.
    EXPECT_EQ (browserCategoryOrder().size(), 19);
    EXPECT_EQ (allCategoryLabel, juce::String ("All"));
}

// Fills only the fields that the tables vary. Bank, index and path keep the defaults of
// BrowserPresetItem until a test sets them.
BrowserPresetItem makeItem (const char* category, const char* name, int rating = 0, const char* type = "")
{
    BrowserPresetItem item;
    item.category = category;
    item.name = name;
    item.type = type;
    item.rating = rating;
    return item;
}

// A category with its own text wins over the name: "808 Bass" ignores the "Heat" and "Alloy" in
// "Heat Alloy". Otherwise the name is searched, Heat before Alloy before Steel, so "Alloy Steel"
// gets the alloy text. Matching is case-sensitive, which is why "heat alloy steel" ends at the
// general text.
TEST (PresetBrowserModelTest, CharacterTextByCategoryThenByName)
{
    const struct
    {
        const char* category;
        const char* name;
        const char* text;
    } cases[] {
        { "808 Bass", "Heat Alloy", "sub / speaker / growl" },
        { "Bass", "Steel", "weight / harmonic / club" },
        { "Kick", "x", "thump / punch / ceiling" },
        { "Snare", "x", "crack / body / bite" },
        { "Hi-Hat", "x", "sizzle / smooth / bright" },
        { "Drum Bus", "x", "warm / glue / slam" },
        { "Parallel Dirt", "x", "parallel / dirt / return" },
        { "Pre-Master", "x", "ceiling / clean / loud" },
        { "Acid", "x", "acid / resonance / bite" },
        { "Lead", "x", "forward / glossy / edge" },
        { "Synth", "x", "wide / warm / bloom" },
        { "Pad", "x", "wide / warm / bloom" },
        { "Init", "Init", "warm / saturated / club" },
        { "Showcase", "Steel Heat Glue", "heat / asym / dirt" },
        { "Mix Bus", "Alloy Steel", "rounded / glue / warm" },
        { "FX", "Steel Snap", "clean / clip / punch" },
        { "Utility Clip", "heat alloy steel", "warm / saturated / club" },
        { "Arp / Sequence", "Arp Heat", "heat / asym / dirt" },
        { "User", "My Alloy", "rounded / glue / warm" },
        { "bass", "x", "warm / saturated / club" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presetCharacterText (makeItem (c.category, c.name)), juce::String (c.text))
            << "category '" << c.category << "', name '" << c.name << "'";
}

// One sort to try. The items are listed unsorted and expectedIndices names them by their position
// in that list.
struct SortCase
{
    const char* label;
    BrowserSortOrder order;
    std::vector<BrowserPresetItem> items;
    std::vector<int> expectedIndices; // positions in items, in sorted order
};

std::vector<SortCase> sortCases()
{
    // Stamps each item with its starting position, so the order after sorting can be read from the
    // index fields alone.
    auto indexed = [] (std::vector<BrowserPresetItem> items)
    {
        for (size_t i = 0; i < items.size(); ++i)
            items[i].index = (int) i;
        return items;
    };

    // Two items share a category, two share the top rating, and User and Custom are both unlisted
    // with rank 1000. That gives each sort key a tie to resolve.
    const auto mixed = indexed ({ makeItem ("Kick", "b", 3),
                                  makeItem ("Lead", "c", 5),
                                  makeItem ("Kick", "a", 1),
                                  makeItem ("User", "d", 0),
                                  makeItem ("Custom", "e", 5) });

    // The order is written as pinned rating, sort key, descending, with 0 for no pin. Example: pin
    // 5 with names ascending first takes the items rated 5, c and e, then a, b and d, which gives
    // 1, 4, 2, 0, 3. Descending reverses the chosen key only; ties in category or rating still go
    // by name ascending.
    return {
        { "name ascending", { 0, byName, false }, mixed, { 2, 0, 1, 3, 4 } },
        { "name descending", { 0, byName, true }, mixed, { 4, 3, 1, 0, 2 } },
        { "no selection sorts by name", { 0, 0, true }, mixed, { 4, 3, 1, 0, 2 } },
        { "unknown key sorts by name", { 0, 7, false }, mixed, { 2, 0, 1, 3, 4 } },
        { "category ascending: rank, then string order", { 0, byCategory, false }, mixed, { 1, 2, 0, 4, 3 } },
        { "category descending, ties by name ascending", { 0, byCategory, true }, mixed, { 3, 4, 2, 0, 1 } },
        { "rating ascending", { 0, byRating, false }, mixed, { 3, 2, 0, 1, 4 } },
        { "rating descending, ties by name ascending", { 0, byRating, true }, mixed, { 1, 4, 0, 2, 3 } },
        { "pin 5 before the name order", { 5, byName, false }, mixed, { 1, 4, 2, 0, 3 } },
        { "pin 5 keeps the key's direction among pinned rows", { 5, byName, true }, mixed, { 4, 1, 3, 0, 2 } },
        { "pin 1 with category key", { 1, byCategory, false }, mixed, { 2, 1, 0, 4, 3 } },
        { "pin nobody has changes nothing", { 4, byName, false }, mixed, { 2, 0, 1, 3, 4 } },
        { "upper case before lower case, prefix first",
          { 0, byName, false },
          indexed ({ makeItem ("X", "beta"), makeItem ("X", "Beta"), makeItem ("X", "Bet"), makeItem ("X", "alpha") }),
          { 2, 1, 3, 0 } },
        { "all ratings 0 give name order",
          { 0, byRating, true },
          indexed ({ makeItem ("X", "c"), makeItem ("X", "a"), makeItem ("X", "b") }),
          { 1, 2, 0 } },
        { "equal names keep the vector order, descending",
          { 0, byName, true },
          indexed ({ makeItem ("X", "same", 1), makeItem ("X", "other"), makeItem ("Y", "same", 2) }),
          { 0, 2, 1 } },
        { "equal category and name keep the vector order",
          { 0, byCategory, true },
          indexed ({ makeItem ("Kick", "same", 1), makeItem ("Kick", "same", 2), makeItem ("Lead", "same", 3) }),
          { 0, 1, 2 } },
        { "one category stands by name ascending in both directions",
          { 0, byCategory, true },
          indexed ({ makeItem ("Kick", "z"), makeItem ("Kick", "m"), makeItem ("Kick", "a") }),
          { 2, 1, 0 } },
    };
}

// Items that compare equal must keep their starting order, which the comparator alone cannot
// promise, so the expected results depend on std::stable_sort.
TEST (PresetBrowserModelTest, SortOrderTable)
{
    for (const auto& c : sortCases())
    {
        // Sorts a copy, because the items in their first order are still needed for the pairwise
        // checks below.
        auto rows = c.items;
        std::stable_sort (rows.begin(), rows.end(), c.order);

        std::vector<int> got;
        for (const auto& row : rows)
            got.push_back (row.index);

        EXPECT_EQ (got, c.expectedIndices) << c.label;

        // A strict weak ordering: never both ways, never a row before itself.
        for (const auto& a : c.items)
        {
            // The sort algorithms of the standard library require this of a comparator. One that
            // put an item before itself, for instance by using <= on names, would make their
            // behaviour undefined.
            EXPECT_FALSE (c.order (a, a)) << c.label;
            for (const auto& b : c.items)
                EXPECT_FALSE (c.order (a, b) && c.order (b, a)) << c.label;
        }
    }
}

TEST (PresetBrowserModelTest, FilterAndCategoryDisplayOrder)
{
    auto item = makeItem ("Kick", "Kick Low Punch", 3, "Kick");
    // makeItem does not set the bank, and the filter compares it with its second argument.
    item.bank = 1;

    // An empty string in either of the last two arguments means no restriction. A filled one must
    // match exactly, so "kick" rejects an item whose category is "Kick".
    EXPECT_TRUE (passesBrowserFilter (item, 1, {}, {}));
    EXPECT_TRUE (passesBrowserFilter (item, 1, "Kick", "Kick"));
    EXPECT_FALSE (passesBrowserFilter (item, 2, {}, {}));
    EXPECT_FALSE (passesBrowserFilter (item, 1, "kick", {}));
    EXPECT_FALSE (passesBrowserFilter (item, 1, {}, "Snare"));

    // Ranks 0, 1, 3, 8 and 18 settle the listed categories. Custom and User both rank 1000, so
    // plain string order puts Custom first.
    std::vector<juce::String> categories { "User", "Kick", "Custom", "All", "Init", "Lead", "Utility Clip" };
    sortCategoriesForDisplay (categories);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ (categories, (std::vector<juce::String> { "All", "Init", "Lead", "Kick", "Utility Clip", "Custom", "User" }));
}

TEST (PresetBrowserModelTest, RowsOfTheFactoryBankAndOfUserFiles)
{
    // Walks the real factory bank and takes the expected values from the presets themselves, so
    // adding or renaming a preset needs no change here.
    const auto presets = createFactoryPresets();

    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto item = makeFactoryBrowserItem (presets[(size_t) i], i);
        EXPECT_EQ (item.bank, 1);
        EXPECT_EQ (item.index, i);
        // The type keeps the preset's own category text, while the row's category is worked out
        // from the name with that text as the fallback.
        EXPECT_EQ (item.type, juce::String (presets[(size_t) i].category));
        EXPECT_EQ (item.name, juce::String (presets[(size_t) i].name));
        EXPECT_EQ (item.category, browserCategoryForName (presets[(size_t) i].name, presets[(size_t) i].category)) << i;
        EXPECT_TRUE (item.path.isEmpty());
        EXPECT_EQ (item.rating, juce::jlimit (0, 5, (int) presets[(size_t) i].rating)) << i;
    }

    // Ratings outside 0..5 are clamped.
    FactoryPreset odd { "Odd Thing", "Odd Type", {}, 9 };
    EXPECT_EQ (makeFactoryBrowserItem (odd, 3).rating, 5);
    // "Odd Thing" contains no keyword, so the preset's own category passes through unchanged.
    EXPECT_EQ (makeFactoryBrowserItem (odd, 3).category, juce::String ("Odd Type"));
    odd.rating = -2;
    EXPECT_EQ (makeFactoryBrowserItem (odd, 3).rating, 0);

    // The test creates neither this folder nor the files in it. The rows are built from the paths
    // alone.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-rows");
    // Only the last extension is dropped, so "a.b.rynp" becomes "a.b", and a name that is nothing
    // but the extension stays whole. "Remix" has a small m and so misses the Mix keyword, leaving
    // the User fallback.
    const struct
    {
        const char* fileName;
        const char* name;
        const char* category;
    } userCases[] {
        { "Kick Me.rynp", "Kick Me", "Kick" },
        { "a.b.rynp", "a.b", "User" },
        { ".rynp", ".rynp", "User" },
        { "Remix.rynp", "Remix", "User" },
    };

    // Counts along with the cases, since the row must carry back the index it was given.
    int k = 0;
    for (const auto& c : userCases)
    {
        const auto file = folder.getChildFile (c.fileName);
        const auto item = makeUserBrowserItem (file, k);
        // Bank 2 marks user files, as bank 1 marks factory presets. Only user rows carry a path,
        // and with no stored rating they start at 0.
        EXPECT_EQ (item.bank, 2) << c.fileName;
        EXPECT_EQ (item.index, k) << c.fileName;
        EXPECT_EQ (item.name, juce::String (c.name)) << c.fileName;
        EXPECT_EQ (item.category, juce::String (c.category)) << c.fileName;
        EXPECT_EQ (item.type, juce::String ("User")) << c.fileName;
        EXPECT_EQ (item.path, file.getFullPathName()) << c.fileName;
        EXPECT_EQ (item.rating, 0) << c.fileName;
        ++k;
    }
}
} // namespace
