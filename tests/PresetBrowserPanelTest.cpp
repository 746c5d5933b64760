/*
 * Drives a JUCE preset browser panel through GoogleTest: its layout, opening state, filters,
 * sorting, mouse hits, rating pop-up, scrolling and painted pixels. A test builds rows with
 * sampleItems or factoryBankItems, hands them to the fixture's open, and works the panel through
 * the inspector it returns, with simulated clicks or synchronous combo box changes. Rows that the
 * panel chooses come back through a callback into the fixture's loaded vector, so a test can
 * compare what was loaded with what is displayed and highlighted. Pixel positions follow from
 * 42-pixel preset rows and 22-pixel category rows, both below a 4-pixel top margin.
 */
#include "BrowserTestSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace vlm;
using namespace vlm::ui;
using namespace vlm::test;

namespace
{
// Six factory rows and two user rows; categories and types chosen to cover
// known categories, unknown ones and a type that differs from its category.
std::vector<BrowserPresetItem> sampleItems()
{
    // The order is deliberately not alphabetical, so a missing sort shows up. Two rows share
    // rating 5, which pins down how ties are ordered, and "Lead Synth" is the type whose row is
    // filed under the shorter category "Lead".
    const FactoryPreset factory[] {
        { "Init", "Init", {}, 3 },
        { "Kick Low Punch", "Kick", {}, 5 },
        { "Lead Edge Cutter", "Lead Synth", {}, 2 },
        { "Kick Click Clip", "Kick", {}, 4 },
        { "Odd Thing", "Zeta", {}, 1 },
        { "Alpha Thing", "Alpha", {}, 5 },
    };

    std::vector<BrowserPresetItem> items;
    // The literal 6 has to follow the length of the array above. UserBankWithoutFiles also depends
    // on it: it cuts the vector to six to drop the user rows.
    for (int i = 0; i < 6; ++i)
        items.push_back (makeFactoryBrowserItem (factory[i], i));

    // Nothing is written to disk here, the rows are made from paths alone. The tests expect "Bass
    // U" in category Bass and "Remix" in category User, both with type User.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    items.push_back (makeUserBrowserItem (folder.getChildFile ("Bass U.rynp"), 0));
    items.push_back (makeUserBrowserItem (folder.getChildFile ("Remix.rynp"), 1));
    return items;
}

std::vector<BrowserPresetItem> factoryBankItems()
{
    // This bank has 70 rows, 70 * 42 + 8 = 2948 pixels, against a viewport of 524. The scrolling
    // tests need it because the six sample rows fit without scrolling.
    const auto presets = createFactoryPresets();
    std::vector<BrowserPresetItem> items;
    for (int i = 0; i < (int) presets.size(); ++i)
        items.push_back (makeFactoryBrowserItem (presets[(size_t) i], i));
    return items;
}

std::vector<juce::String> rowNames (const PresetBrowserPanel::PresetList& list)
{
    std::vector<juce::String> names;
    for (const auto& row : list.rows)
        names.push_back (row.name);
    return names;
}

std::vector<juce::String> comboTexts (const juce::ComboBox& box)
{
    // Joining text and item id, as in "Asc=1", lets one vector comparison check the texts, their
    // ids and their order together.
    std::vector<juce::String> texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.push_back (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
    return texts;
}

// Owns one panel at a time, an optional window around it and the record of what the panel loaded.
class PresetBrowserPanelTest : public EditorTest
{
protected:
    void TearDown() override
    {
        // Menus are closed and their messages delivered while the panel still exists. The window
        // goes before the panel it was built around, and the last pump works off what the
        // destruction leaves in the message queue.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages();
        window.reset();
        panel.reset();
        pumpMessages (20);
    }

    // Replaces the current panel with a new one, so a loop can call it once per case and must then
    // use the newly returned inspector. It does not clear loaded; a loop that counts loads has to
    // do that itself. Pass false for onDesktop when a test only reads state and sends no mouse
    // input.
    PresetBrowserPanelInspector open (std::vector<BrowserPresetItem> items, int bank, bool onDesktop = true)
    {
        // The window was built around the current panel, so it has to go before the assignment
        // below destroys that panel.
        window.reset();
        panel = std::make_unique<PresetBrowserPanel> (std::move (items), bank, [this] (BrowserPresetItem item)
                                                      { loaded.push_back (item); });
        if (onDesktop)
            window = std::make_unique<TestWindow> (*panel, 860, 630);

        return { *panel };
    }

    std::vector<juce::String> loadedNames() const
    {
        std::vector<juce::String> names;
        for (const auto& item : loaded)
            names.push_back (item.name);
        return names;
    }

    // Declared before the window, so that even plain member destruction, which runs in reverse,
    // would remove the window first.
    std::unique_ptr<PresetBrowserPanel> panel;
    std::unique_ptr<TestWindow> window;
    // Filled by the panel's callback in the order of the choices; back() is the latest one.
    // Highlighting a row without loading it adds nothing here.
    std::vector<BrowserPresetItem> loaded;
};

TEST_F (PresetBrowserPanelTest, BoundsAtFullSize)
{
    auto p = open (sampleItems(), 1, false);
    // No window is made in this test, so the panel must arrive at this size by itself. The child
    // bounds below mean nothing at another size, hence ASSERT.
    ASSERT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 860, 630));

    // Bounds are relative to each component's parent, so the two lists start at 0, 0 inside their
    // viewports. Both lists are 10 pixels narrower than their viewport although six rows need no
    // scrolling, and their heights are rows times row height plus 4 pixels above and below.
    const struct
    {
        const char* label;
        juce::Rectangle<int> actual;
        juce::Rectangle<int> expected;
    } cases[] {
        { "bankBox", p.bankBox().getBounds(), { 18, 22, 109, 32 } },
        { "categoryBox", p.categoryBox().getBounds(), { 135, 22, 109, 32 } },
        { "categoryViewport", p.categoryViewport().getBounds(), { 14, 84, 234, 532 } },
        { "typeBox", p.typeBox().getBounds(), { 270, 22, 108, 34 } },
        { "sortBox", p.sortBox().getBounds(), { 386, 22, 118, 34 } },
        { "previousButton", p.previousButton().getBounds(), { 514, 23, 23, 32 } },
        { "nextButton", p.nextButton().getBounds(), { 541, 23, 23, 32 } },
        { "orderBox", p.orderBox().getBounds(), { 648, 22, 86, 34 } },
        { "ratingBox", p.ratingBox().getBounds(), { 742, 22, 58, 34 } },
        { "listHeaderArea", p.listHeaderArea(), { 266, 66, 580, 24 } },
        { "presetViewport", p.presetViewport().getBounds(), { 266, 92, 580, 524 } },
        { "categoryList", p.categoryList().getBounds(), { 0, 0, 224, 6 * 22 + 8 } },
        { "presetList", p.presetList().getBounds(), { 0, 0, 570, 6 * 42 + 8 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.label << ": " << c.actual.toString() << " expected " << c.expected.toString();

    // Names, texts and the viewports' scrolling.
    EXPECT_EQ (p.previousButton().getName(), juce::String ("<"));
    EXPECT_EQ (p.previousButton().getButtonText(), juce::String ("<"));
    EXPECT_EQ (p.nextButton().getName(), juce::String (">"));
    EXPECT_EQ (p.nextButton().getButtonText(), juce::String (">"));
    EXPECT_TRUE (p.bankBox().getName().isEmpty());
    EXPECT_TRUE (p.presetViewport().getName().isEmpty());
    EXPECT_EQ (p.presetViewport().getViewedComponent(), &p.presetList());
    EXPECT_EQ (p.categoryViewport().getViewedComponent(), &p.categoryList());
    EXPECT_EQ (p.presetViewport().getScrollBarThickness(), 8);
    EXPECT_FALSE (p.presetViewport().isHorizontalScrollBarShown());
}

TEST_F (PresetBrowserPanelTest, OpensOnTheGivenBankWithRowZeroHighlightedAndNothingLoaded)
{
    // Bank arguments 0 and 7 are out of range and must fall back to bank 1. An empty types or
    // names list means that the check is skipped for that case, not that an empty result is
    // expected.
    const struct
    {
        int bankArgument;
        int shownBank;
        std::vector<juce::String> categories;
        std::vector<juce::String> types;
        std::vector<juce::String> names;
    } cases[] {
        { 1, 1, { "All", "Init", "Lead", "Kick", "Alpha", "Zeta" }, { "All Types=1", "Alpha=2", "Init=3", "Kick=4", "Lead Synth=5", "Zeta=6" }, { "Alpha Thing", "Init", "Kick Click Clip", "Kick Low Punch", "Lead Edge Cutter", "Odd Thing" } },
        { 2, 2, { "All", "Bass", "User" }, { "All Types=1", "User=2" }, { "Bass U", "Remix" } },
        { 0, 1, { "All", "Init", "Lead", "Kick", "Alpha", "Zeta" }, {}, {} },
        { 7, 1, { "All", "Init", "Lead", "Kick", "Alpha", "Zeta" }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("bank argument " + std::to_string (c.bankArgument));
        auto p = open (sampleItems(), c.bankArgument, false);

        EXPECT_EQ (p.bank(), c.shownBank);
        EXPECT_EQ (p.bankBox().getSelectedId(), c.shownBank);
        EXPECT_EQ (comboTexts (p.bankBox()), (std::vector<juce::String> { "factory.ryn=1", "user.ryn=2" }));
        EXPECT_EQ (p.categoryList().categories, c.categories);
        // "All" is shown in two ways: the list and the filter hold an empty string for it, while
        // the combo box has a real item with id 1. Other categories have their list index plus 1
        // as id, so "Kick" at index 3 is id 4.
        EXPECT_TRUE (p.categoryList().selectedCategory.isEmpty());
        EXPECT_EQ (p.categoryBox().getSelectedId(), 1);
        EXPECT_EQ (p.categoryBox().getText(), juce::String ("All"));
        EXPECT_EQ (p.typeBox().getSelectedId(), 1);
        // The braces keep the EXPECT macro, which expands to an if/else of its own, clear of the
        // surrounding if.
        if (! c.types.empty())
        {
            EXPECT_EQ (comboTexts (p.typeBox()), c.types);
        }
        if (! c.names.empty())
        {
            EXPECT_EQ (rowNames (p.presetList()), c.names);
        }
        EXPECT_EQ (comboTexts (p.sortBox()), (std::vector<juce::String> { "Preset Name=1", "CAT=2", "Rating=3" }));
        EXPECT_EQ (comboTexts (p.orderBox()), (std::vector<juce::String> { "Asc=1", "Desc=2" }));
        // The id is not the rating: id 1 ("0") pins nothing, and ids 2 to 6 stand for 7 minus the
        // id, so id 3 means rating 4.
        EXPECT_EQ (comboTexts (p.ratingBox()), (std::vector<juce::String> { "0=1", "5=2", "4=3", "3=4", "2=5", "1=6" }));
        EXPECT_EQ (p.sortBox().getSelectedId(), 1);
        EXPECT_EQ (p.orderBox().getSelectedId(), 1);
        EXPECT_EQ (p.ratingBox().getSelectedId(), 1);
        // Row 0 is highlighted on opening but not reported through the callback. Only a later
        // choice loads.
        EXPECT_EQ (p.presetList().selectedRow, 0);
        EXPECT_TRUE (loaded.empty());
    }

    // The whole factory bank: "All" first, then the categories by display rank.
    auto p = open (factoryBankItems(), 1, false);
    // StepButtonsScrollTheChosenRowIntoView also counts on exactly 70 rows for its wrap positions,
    // so a change in the bank's size has to be carried over there.
    EXPECT_EQ (p.presetList().rows.size(), 70u);
    const auto& categories = p.categoryList().categories;
    ASSERT_FALSE (categories.empty());
    EXPECT_EQ (categories.front(), juce::String ("All"));
    // The strict comparison also proves that no category is listed twice, since a repeat would
    // have an equal rank. Starting at 1 includes the step from "All" to the first real category.
    for (size_t i = 1; i < categories.size(); ++i)
        EXPECT_LT (browserCategoryRank (categories[i - 1]), browserCategoryRank (categories[i])) << categories[i];
    EXPECT_EQ (p.categoryList().getHeight(), (int) categories.size() * 22 + 8);
    EXPECT_EQ (p.presetList().getHeight(), 70 * 42 + 8);
}

TEST_F (PresetBrowserPanelTest, UserBankWithoutFiles)
{
    auto items = sampleItems();
    items.resize (6); // factory rows only
    auto p = open (std::move (items), 2);

    EXPECT_EQ (p.categoryList().categories, std::vector<juce::String> { "All" });
    // One category row, "All": 22 + 8.
    EXPECT_EQ (p.categoryList().getHeight(), 30);
    // An empty preset list keeps the height of one row, 42 + 8, instead of shrinking to its
    // margins.
    EXPECT_EQ (p.presetList().getHeight(), 50);
    EXPECT_TRUE (p.presetList().rows.empty());
    EXPECT_EQ (p.presetList().selectedRow, -1);
    EXPECT_EQ (comboTexts (p.typeBox()), std::vector<juce::String> { "All Types=1" });

    // Each of these is an action that would choose a row if there were one. With no rows the
    // selection must stay at -1, and neither a step nor a click may index into the empty vector.
    clickAt (p.nextButton(), { 10, 10 });
    clickAt (p.previousButton(), { 10, 10 });
    clickAt (p.categoryList(), { 20, 10 });
    clickAt (p.presetList(), { 20, 10 });
    pumpMessages();
    EXPECT_TRUE (loaded.empty());
    EXPECT_EQ (p.presetList().selectedRow, -1);
    EXPECT_EQ (openPopupMenu(), nullptr);

    // The list draws its fill and nothing else.
    const auto image = p.presetList().createComponentSnapshot (p.presetList().getLocalBounds());
    // ASSERT rather than EXPECT, so a failure stops at the first differing pixel instead of
    // reporting thousands of them.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), image.getPixelAt (0, 0).getARGB()) << x << ", " << y;
    // The snapshot starts out transparent, so the list's own fill is what gives this alpha: 0x40
    // of 0xff, about a quarter opaque.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0x40);
}

TEST_F (PresetBrowserPanelTest, ListOptionsFilterSortAndClampTheSelection)
{
    // Ids follow the combo boxes: type 4 is "Kick" and 5 "Lead Synth", sort 1 is name, 2 category
    // and 3 rating, order 2 is descending. Descending reverses only the sort key: both rows rated
    // 5 come as "Alpha Thing", "Kick Low Punch" in either direction. A pinned rating goes on top
    // and the rest keep their order, so rating id 2 puts the two fives first and then "Init",
    // "Kick Click Clip" and so on.
    const struct
    {
        int typeId, sortId, orderId, ratingId;
        std::vector<juce::String> names;
    } cases[] {
        { 1, 1, 1, 1, { "Alpha Thing", "Init", "Kick Click Clip", "Kick Low Punch", "Lead Edge Cutter", "Odd Thing" } },
        { 1, 1, 2, 1, { "Odd Thing", "Lead Edge Cutter", "Kick Low Punch", "Kick Click Clip", "Init", "Alpha Thing" } },
        { 1, 2, 1, 1, { "Init", "Lead Edge Cutter", "Kick Click Clip", "Kick Low Punch", "Alpha Thing", "Odd Thing" } },
        { 1, 2, 2, 1, { "Odd Thing", "Alpha Thing", "Kick Click Clip", "Kick Low Punch", "Lead Edge Cutter", "Init" } },
        { 1, 3, 1, 1, { "Odd Thing", "Lead Edge Cutter", "Init", "Kick Click Clip", "Alpha Thing", "Kick Low Punch" } },
        { 1, 3, 2, 1, { "Alpha Thing", "Kick Low Punch", "Kick Click Clip", "Init", "Lead Edge Cutter", "Odd Thing" } },
        { 1, 1, 1, 2, { "Alpha Thing", "Kick Low Punch", "Init", "Kick Click Clip", "Lead Edge Cutter", "Odd Thing" } },
        { 1, 1, 1, 3, { "Kick Click Clip", "Alpha Thing", "Init", "Kick Low Punch", "Lead Edge Cutter", "Odd Thing" } },
        { 1, 1, 1, 6, { "Odd Thing", "Alpha Thing", "Init", "Kick Click Clip", "Kick Low Punch", "Lead Edge Cutter" } },
        { 4, 1, 1, 1, { "Kick Click Clip", "Kick Low Punch" } },
        { 5, 1, 2, 1, { "Lead Edge Cutter" } },
        { 4, 3, 2, 2, { "Kick Low Punch", "Kick Click Clip" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + std::to_string (c.typeId) + ", sort " + std::to_string (c.sortId) + ", order " + std::to_string (c.orderId) + ", rating " + std::to_string (c.ratingId));
        loaded.clear();
        auto p = open (sampleItems(), 1);

        // Choose the last row, then change the options.
        clickAt (p.presetList(), { 100, 4 + 5 * 42 + 20 });
        ASSERT_EQ (loaded.size(), 1u);
        ASSERT_EQ (p.presetList().selectedRow, 5);

        // Synchronous notification makes the panel react inside the call. JUCE sends none when the
        // id is already selected, so the cases with id 1 leave that option untouched.
        p.typeBox().setSelectedId (c.typeId, juce::sendNotificationSync);
        p.sortBox().setSelectedId (c.sortId, juce::sendNotificationSync);
        p.orderBox().setSelectedId (c.orderId, juce::sendNotificationSync);
        p.ratingBox().setSelectedId (c.ratingId, juce::sendNotificationSync);
        pumpMessages();

        EXPECT_EQ (rowNames (p.presetList()), c.names);
        // The index is kept and merely clamped; the selection does not follow the preset it was
        // on. Type "Kick" leaves two rows, so 5 becomes min (5, 1) = 1.
        EXPECT_EQ (p.presetList().selectedRow, juce::jmin (5, (int) c.names.size() - 1));
        EXPECT_EQ (p.presetList().getHeight(), (int) c.names.size() * 42 + 8);
        EXPECT_EQ (p.presetList().getWidth(), 570);
        EXPECT_EQ (loaded.size(), 1u) << "changing a list option loads nothing";
    }
}

TEST_F (PresetBrowserPanelTest, BankSwitchRebuildsTheFiltersKeepsTheIndexAndLoadsNothing)
{
    auto p = open (sampleItems(), 1);
    // y is 4 + 66 + 5 = 75, and (75 - 4) / 22 = 3, the fourth entry after "All", "Init" and
    // "Lead". This click already loads the first "Kick" row.
    clickAt (p.categoryList(), { 50, 4 + 3 * 22 + 5 }); // "Kick"
    clickAt (p.presetList(), { 100, 4 + 42 + 20 }); // its second row
    ASSERT_EQ (loadedNames(), (std::vector<juce::String> { "Kick Click Clip", "Kick Low Punch" }));
    p.typeBox().setSelectedId (4, juce::sendNotificationSync); // "Kick"
    ASSERT_EQ (p.presetList().selectedRow, 1);

    // Both filters are set at this point. "Kick" exists in neither list of the user bank, so
    // keeping either filter would leave the new bank empty.
    p.bankBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (p.bank(), 2);
    EXPECT_TRUE (p.categoryFilter().isEmpty());
    EXPECT_EQ (p.categoryList().categories, (std::vector<juce::String> { "All", "Bass", "User" }));
    EXPECT_TRUE (p.categoryList().selectedCategory.isEmpty());
    EXPECT_EQ (p.typeBox().getSelectedId(), 1);
    EXPECT_EQ (rowNames (p.presetList()), (std::vector<juce::String> { "Bass U", "Remix" }));
    // Index 1 survives because the user bank also has two rows; it now highlights "Remix", which
    // was not loaded. The count of 2 below comes from the two clicks before the switch.
    EXPECT_EQ (p.presetList().selectedRow, 1);
    EXPECT_EQ (p.categoryList().getHeight(), 3 * 22 + 8);
    EXPECT_EQ (loaded.size(), 2u);
}

TEST_F (PresetBrowserPanelTest, CategoryChoicesFilterAndChooseTheFirstRow)
{
    auto p = open (sampleItems(), 1);

    clickAt (p.categoryList(), { 50, 4 + 3 * 22 + 5 }); // "Kick"
    EXPECT_EQ (p.categoryFilter(), juce::String ("Kick"));
    EXPECT_EQ (p.categoryList().selectedCategory, juce::String ("Kick"));
    EXPECT_EQ (p.categoryBox().getText(), juce::String ("Kick"));
    EXPECT_EQ (p.categoryBox().getSelectedId(), 4);
    EXPECT_EQ (rowNames (p.presetList()), (std::vector<juce::String> { "Kick Click Clip", "Kick Low Punch" }));
    EXPECT_EQ (loadedNames(), std::vector<juce::String> { "Kick Click Clip" });
    EXPECT_EQ (p.presetList().getHeight(), 2 * 42 + 8);

    // The category combo box does the same through its own change.
    p.categoryBox().setSelectedId (3, juce::sendNotificationSync); // "Lead"
    EXPECT_EQ (p.categoryList().selectedCategory, juce::String ("Lead"));
    EXPECT_EQ (loadedNames(), (std::vector<juce::String> { "Kick Click Clip", "Lead Edge Cutter" }));

    // "All" clears the filter and chooses row 0 of the whole bank.
    clickAt (p.categoryList(), { 50, 10 });
    EXPECT_TRUE (p.categoryFilter().isEmpty());
    EXPECT_TRUE (p.categoryList().selectedCategory.isEmpty());
    EXPECT_EQ (p.categoryBox().getText(), juce::String ("All"));
    EXPECT_EQ (p.presetList().rows.size(), 6u);
    EXPECT_EQ (loadedNames(), (std::vector<juce::String> { "Kick Click Clip", "Lead Edge Cutter", "Alpha Thing" }));

    // A category that the type filter leaves empty chooses nothing.
    p.typeBox().setSelectedId (4, juce::sendNotificationSync); // "Kick"
    // The two filters combine: no row has both category "Lead" and type "Kick". The count stays at
    // 3 because there is no first row to load.
    p.categoryBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (p.presetList().rows.empty());
    EXPECT_EQ (p.presetList().selectedRow, -1);
    EXPECT_EQ (loaded.size(), 3u);

    // Back to "All" with the combo box: no category filter, nothing more chosen
    // than its first row.
    p.categoryBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (p.categoryFilter().isEmpty());
    // The type filter is still on "Kick", so the first row is "Kick Click Clip" and not "Alpha
    // Thing", which leads the unfiltered bank.
    EXPECT_EQ (loadedNames().back(), juce::String ("Kick Click Clip"));
}

// What a click should lead to: a row chosen and loaded, the rating menu opened without a load, or
// no effect at all.
enum class Hit
{
    chooses,
    opensRating,
    nothing
};

TEST_F (PresetBrowserPanelTest, MouseHitsOnBothLists)
{
    // The points sit on both sides of each edge. Category y 25 gives (25 - 4) / 22 = 0 and y 26
    // gives 1; y 136 gives 6, past the last row. The top margin counts as row 0, the bottom margin
    // as nothing. In the preset list x 478 to 532 opens the rating menu, and y 60 lies in row 1,
    // "Init". loads is null wherever nothing is chosen, and is not read then.
    const struct
    {
        const char* label;
        bool categoryColumn;
        juce::Point<int> at;
        Hit hit;
        const char* loads;
    } cases[] {
        { "category top margin", true, { 0, 0 }, Hit::chooses, "Alpha Thing" },
        { "category margin, far right", true, { 223, 3 }, Hit::chooses, "Alpha Thing" },
        { "category row 0 last pixel", true, { 10, 25 }, Hit::chooses, "Alpha Thing" },
        { "category row 1 first pixel", true, { 10, 26 }, Hit::chooses, "Init" },
        { "category last row", true, { 10, 135 }, Hit::chooses, "Odd Thing" },
        { "category bottom margin", true, { 10, 136 }, Hit::nothing, nullptr },
        { "category below the list", true, { 10, 139 }, Hit::nothing, nullptr },
        { "preset top margin", false, { 10, 0 }, Hit::chooses, "Alpha Thing" },
        { "preset row 0 last pixel", false, { 10, 45 }, Hit::chooses, "Alpha Thing" },
        { "preset row 1 first pixel", false, { 10, 46 }, Hit::chooses, "Init" },
        { "preset left of the rating zone", false, { 477, 60 }, Hit::chooses, "Init" },
        { "preset rating zone start", false, { 478, 60 }, Hit::opensRating, nullptr },
        { "preset rating zone inside", false, { 480, 60 }, Hit::opensRating, nullptr },
        { "preset rating zone end", false, { 532, 60 }, Hit::opensRating, nullptr },
        { "preset right of the rating zone", false, { 533, 60 }, Hit::chooses, "Init" },
        { "preset right edge", false, { 569, 60 }, Hit::chooses, "Init" },
        { "preset last row", false, { 10, 255 }, Hit::chooses, "Odd Thing" },
        { "preset bottom margin", false, { 10, 256 }, Hit::nothing, nullptr },
        { "preset bottom margin, rating zone", false, { 480, 259 }, Hit::nothing, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        loaded.clear();
        auto p = open (sampleItems(), 1);
        // The cast gives both branches of the conditional a common type; the two list classes
        // would not convert to each other.
        juce::Component& list = c.categoryColumn ? static_cast<juce::Component&> (p.categoryList()) : p.presetList();

        clickAt (list, c.at);
        pumpMessages (20);

        // The menu has to be looked up before it is dismissed, and dismissed before the next case,
        // or it would be found there again.
        const auto menuOpened = openPopupMenu() != nullptr;
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);

        EXPECT_EQ (menuOpened, c.hit == Hit::opensRating);
        if (c.hit == Hit::chooses)
        {
            EXPECT_EQ (loadedNames(), std::vector<juce::String> { c.loads });
        }
        else
        {
            EXPECT_TRUE (loaded.empty());
        }
    }
}

TEST_F (PresetBrowserPanelTest, StepButtonsWrapAtBothEnds)
{
    auto p = open (sampleItems(), 1);

    clickAt (p.previousButton(), { 10, 10 }); // row 0 highlighted: "<" goes to the last row
    EXPECT_EQ (p.presetList().selectedRow, 5);
    clickAt (p.nextButton(), { 10, 10 });
    EXPECT_EQ (p.presetList().selectedRow, 0);
    clickAt (p.nextButton(), { 10, 10 });
    EXPECT_EQ (p.presetList().selectedRow, 1);
    EXPECT_EQ (loadedNames(), (std::vector<juce::String> { "Odd Thing", "Alpha Thing", "Init" }));

    // With nothing selected (an emptied list refilled), a step starts at row 0.
    const struct
    {
        // From -1 both directions must give 0; plain wrapping arithmetic would turn -1 with step
        // -1 into -2 and so into row 4. The other pairs cover both wraps and an ordinary step each
        // way.
        int start, step, expected;
    } cases[] { { -1, 1, 0 }, { -1, -1, 0 }, { 0, -1, 5 }, { 5, 1, 0 }, { 2, 1, 3 }, { 2, -1, 1 } };

    for (const auto& c : cases)
    {
        // The selection is written directly, which loads nothing, so the last entry of loaded
        // below can only come from selectRelative.
        p.presetList().selectedRow = c.start;
        p.presetList().selectRelative (c.step);
        EXPECT_EQ (p.presetList().selectedRow, c.expected) << "from " << c.start << " by " << c.step;
        EXPECT_EQ (loaded.back().name, p.presetList().rows[(size_t) c.expected].name);
    }
}

TEST_F (PresetBrowserPanelTest, RatingPopUpChangesOnlyTheDisplayedRow)
{
    auto p = open (sampleItems(), 1);
    // The items are the rows as given to the panel, in the original order: "Init" is item 0 there
    // but row 1 in the sorted list.
    const auto itemsBefore = p.items().size();

    clickAt (p.presetList(), { 480, 4 + 42 + 20 }); // row 1, "Init", rated 3
    ASSERT_NE (openPopupMenu(), nullptr);
    // In this menu the item id is the rating itself, unlike in the ratingBox, where rating 4 has
    // id 3.
    chooseInPopupMenu (4); // "4"

    EXPECT_EQ (p.presetList().rows[1].rating, 4);
    EXPECT_EQ (p.presetList().rows[0].rating, 5);
    EXPECT_EQ (p.items()[0].rating, 3) << "the given rows never change";
    EXPECT_EQ (p.items().size(), itemsBefore);
    // A click in the rating zone neither moves the highlight nor loads the row it belongs to.
    EXPECT_EQ (p.presetList().selectedRow, 0);
    EXPECT_EQ (rowNames (p.presetList())[1], juce::String ("Init")) << "no re-sort";
    EXPECT_TRUE (loaded.empty());

    // Dismissing changes nothing.
    clickAt (p.presetList(), { 500, 4 + 42 + 20 });
    ASSERT_NE (openPopupMenu(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    EXPECT_EQ (p.presetList().rows[1].rating, 4);

    // Pinning "4" rebuilds the rows first: the displayed 4 is gone and only
    // the row rated 4 in the bank goes to the top.
    p.ratingBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rowNames (p.presetList()).front(), juce::String ("Kick Click Clip"));
    EXPECT_EQ (p.presetList().rows[2].name, juce::String ("Init"));
    EXPECT_EQ (p.presetList().rows[2].rating, 3);
    EXPECT_TRUE (loaded.empty());
}

TEST_F (PresetBrowserPanelTest, RatingPopUpOutlivingItsRowOrItsList)
{
    auto p = open (sampleItems(), 1);

    // The row is gone when the answer comes: ignored.
    clickAt (p.presetList(), { 480, 4 + 5 * 42 + 20 });
    ASSERT_NE (openPopupMenu(), nullptr);
    // The menu was opened for row 5, and the type filter now leaves two rows. The answer must be
    // checked against the current row count, and must not land on one of the remaining rows, whose
    // ratings 4 and 5 are verified below.
    p.typeBox().setSelectedId (4, juce::sendNotificationSync);
    chooseInPopupMenu (2);
    EXPECT_EQ (p.presetList().rows.size(), 2u);
    EXPECT_EQ (p.presetList().rows[0].rating, 4);
    EXPECT_EQ (p.presetList().rows[1].rating, 5);

    // The panel is gone when the answer comes: nothing happens.
    clickAt (p.presetList(), { 480, 20 });
    auto* menu = openPopupMenu();
    ASSERT_NE (menu, nullptr);
    // A SafePointer turns null when its component is deleted. The menu may or may not close along
    // with the panel, and the test accepts both.
    juce::Component::SafePointer<juce::Component> menuWindow (menu);
    // From here on the inspector must not be used, since its panel is gone. The loaded vector
    // belongs to the fixture and can still be read.
    window.reset();
    panel.reset();
    if (menuWindow != nullptr)
        chooseInPopupMenu (1);
    pumpMessages();
    EXPECT_TRUE (loaded.empty());
}

// The rating box of row i on a full-width list, in list coordinates.
juce::Rectangle<int> ratingBoxOfRow (int row)
{
    // Row 0 gives y 10 to 40 and row 5 starts at 4 + 210 + 6 = 220. The 30-pixel box leaves 6
    // pixels free above and below it within the 42-pixel row.
    return { 484, 4 + 42 * row + 6, 50, 30 };
}

// Whether the whole of row i shows in the preset viewport.
bool rowIsInView (PresetBrowserPanelInspector& p, int row)
{
    // The view area is in the list's own coordinates, so the row needs no scroll offset.
    // Unscrolled, row 11 ends at 508 and is in view, while row 12 ends at 550 and is cut off by
    // the 524-pixel viewport.
    return p.presetViewport().getViewArea().contains (juce::Rectangle<int> (0, 4 + 42 * row, 570, 42));
}

// Turns the mouse wheel over the preset list until it scrolls no further.
void scrollToTheEnd (TestWindow& window, PresetBrowserPanelInspector& p, float deltaY)
{
    // The limit keeps the test from hanging if the position never settles. Normally the loop ends
    // with the first turn that moves nothing.
    for (int i = 0; i < 200; ++i)
    {
        const auto before = p.presetViewport().getViewPositionY();
        window.wheel (p.presetViewport(), { 200.0f, 200.0f }, deltaY);
        pumpMessages (5);
        if (p.presetViewport().getViewPositionY() == before)
            break;
    }
}

// The rating pop-up opens at the clicked row's rating box, whichever row and
// however far the list is scrolled: its left edge at the box's, directly below
// the box (or above it when the screen has no room below).
TEST_F (PresetBrowserPanelTest, RatingPopUpOpensAtTheClickedRowsRatingBox)
{
    const struct
    {
        const char* label;
        float wheel; // 0: not scrolled
        int viewY; // the click's y in the viewport
    } cases[] {
        { "row 0", 0.0f, 20 },
        { "row 5", 0.0f, 4 + 5 * 42 + 20 },
        { "row 11, near the viewport's bottom", 0.0f, 4 + 11 * 42 + 20 },
        { "scrolled a little", -0.5f, 260 },
        { "scrolled to the end", -1.0f, 500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto p = open (factoryBankItems(), 1);

        if (c.wheel != 0.0f)
        {
            // A wheel value of -1 scrolls right to the end, whereas -0.5 is a single turn that
            // stops part of the way down.
            if (c.wheel < -0.9f)
                scrollToTheEnd (*window, p, c.wheel);
            else
                window->wheel (p.presetViewport(), { 200.0f, 200.0f }, c.wheel);
            pumpMessages (20);
            ASSERT_GT (p.presetViewport().getViewPositionY(), 0) << "the wheel scrolled the list";
        }

        // Turns the viewport position into list coordinates, from which the row follows. Fully
        // scrolled, the view starts at 2948 - 524 = 2424, so viewY 500 becomes 2924 and (2924 - 4)
        // / 42 gives row 69, the last.
        const auto listY = c.viewY + p.presetViewport().getViewPositionY();
        const auto row = (listY - 4) / 42;
        // The click is at x 480 while the box starts at 484, so the check of the left edge below
        // tells a menu placed at the box from one placed at the mouse.
        clickAt (p.presetList(), { 480, listY });
        pumpMessages (20);

        auto* menu = openPopupMenu();
        ASSERT_NE (menu, nullptr);
        const auto box = p.presetList().localAreaToGlobal (ratingBoxOfRow (row));
        const auto shown = menu->getScreenBounds();

        EXPECT_EQ (shown.getX(), box.getX()) << "row " << row << ": menu " << shown.toString() << ", box " << box.toString();
        EXPECT_TRUE (shown.getY() == box.getBottom() || shown.getBottom() == box.getY()) << "row " << row << ": menu " << shown.toString() << ", box " << box.toString();

        // The answer still lands on that row.
        chooseInPopupMenu (1); // "1"
        EXPECT_EQ (p.presetList().rows[(size_t) row].rating, 1);
        EXPECT_TRUE (loaded.empty());
    }
}

// "<" and ">" scroll the row they choose and load into view, down and up and
// across both wraps.
TEST_F (PresetBrowserPanelTest, StepButtonsScrollTheChosenRowIntoView)
{
    auto p = open (factoryBankItems(), 1);
    ASSERT_EQ (p.presetList().rows.size(), 70u);

    // Each run goes on from the row where the one before it ended, so the order matters. With 70
    // rows: 0 + 20 = 20, 20 - 25 wraps to 65, 65 + 6 wraps to 1, and 1 - 3 wraps to 68.
    const struct
    {
        const char* button;
        int clicks;
        int lastRow;
    } runs[] {
        { ">", 20, 20 },
        { "<", 25, 65 }, // through row 0 to the end of the list
        { ">", 6, 1 }, // through the last row to the top
        { "<", 3, 68 },
    };

    for (const auto& run : runs)
    {
        // Comparing through juce::String checks the characters; comparing two const char pointers
        // would check addresses.
        auto& button = juce::String (run.button) == ">" ? p.nextButton() : p.previousButton();

        for (int i = 0; i < run.clicks; ++i)
        {
            clickAt (button, { 10, 10 });
            const auto row = p.presetList().selectedRow;
            ASSERT_FALSE (loaded.empty());
            EXPECT_EQ (loaded.back().name, p.presetList().rows[(size_t) row].name);
            EXPECT_TRUE (rowIsInView (p, row)) << run.button << " click " << i + 1 << ": row " << row << ", view " << p.presetViewport().getViewArea().toString();
        }

        EXPECT_EQ (p.presetList().selectedRow, run.lastRow) << run.button;
    }
}

// A category with more rows than the viewport shows, chosen while the list is
// scrolled down: its first row is chosen, loaded and shown.
TEST_F (PresetBrowserPanelTest, ChoosingACategoryShowsItsFirstRow)
{
    // Thirty rows make 30 * 42 + 8 = 1268 pixels, so even one category overflows the viewport and
    // can stay scrolled away from its first row.
    std::vector<BrowserPresetItem> items;
    for (const auto* category : { "Kick", "Bass" })
        for (int i = 0; i < 30; ++i)
        {
            BrowserPresetItem item;
            item.index = (int) items.size();
            item.category = item.type = category;
            // Padding to two digits makes the order by name match the numbering: "Kick 02" comes
            // before "Kick 10".
            item.name = juce::String (category) + " " + juce::String (i).paddedLeft ('0', 2);
            items.push_back (item);
        }

    auto p = open (std::move (items), 1);
    const auto& categories = p.categoryList().categories;
    // The position is looked up because the display order comes from the category ranks, not from
    // the order in which the rows were added.
    const auto kick = (int) (std::find (categories.begin(), categories.end(), juce::String ("Kick")) - categories.begin());
    ASSERT_LT (kick, (int) categories.size());

    for (const bool throughTheBox : { false, true })
    {
        SCOPED_TRACE (throughTheBox ? "category box" : "category column");
        // This also undoes the previous round's choice, so the combo box change below is a real
        // one and notifies. It loads a "Bass" row, the first by name, so the "Kick 00" expected
        // later cannot be left over from here.
        clickAt (p.categoryList(), { 50, 10 }); // "All"
        scrollToTheEnd (*window, p, -1.0f);
        // All 60 rows are 2528 pixels high and scroll to 2004. The "Kick" rows alone scroll to 744
        // at most, so keeping or just clamping the old position would hide row 0.
        ASSERT_GT (p.presetViewport().getViewPositionY(), 1000);

        if (throughTheBox)
            p.categoryBox().setSelectedId (kick + 1, juce::sendNotificationSync);
        else
            clickAt (p.categoryList(), { 50, 4 + kick * 22 + 10 });

        EXPECT_EQ (loaded.back().name, juce::String ("Kick 00"));
        EXPECT_EQ (p.presetList().selectedRow, 0);
        EXPECT_TRUE (rowIsInView (p, 0)) << p.presetViewport().getViewArea().toString();
    }
}
} // namespace

namespace
{
TEST_F (PresetBrowserPanelTest, RenderedBrowser)
{
    auto items = factoryBankItems();
    // A user row is included although bank 1 is shown, so the panel is rendered with rows of both
    // banks in its items.
    items.push_back (makeUserBrowserItem (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Bass U.rynp"), 0));
    auto p = open (std::move (items), 1);
    p.presetList().rows[2].rating = 4; // as left by the rating pop-up

    const auto image = renderComponent (*panel, "preset-browser");
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 860, 630));

    // Vertical gradients sampled at pixel centres.
    const auto between = [] (juce::Colour top, juce::Colour bottom, float from, float height, int y)
    { return top.interpolatedWith (bottom, ((float) y + 0.5f - from) / height); };

    const auto panelAt = [&] (int y)
    { return between (juce::Colour (0xff152a40), juce::Colour (0xff06111f), 0.0f, 630.0f, y); };

    // Positions are written as the viewport's origin plus a position in its list, and the
    // gradients use the list's y alone. The frame's alpha 0x2c is half of the separator's 0x59.
    // Translucent lines are laid over the panel gradient at the same height to get the expected
    // colour.
    const struct
    {
        const char* label;
        juce::Point<int> at;
        juce::Colour expected;
        int tolerance;
    } cases[] {
        { "rounded corner shows the ground", { 0, 0 }, juce::Colours::black, 0 },
        { "panel gradient", { 258, 40 }, panelAt (40), 2 },
        { "separator", { 252, 300 }, panelAt (300).overlaidWith (juce::Colour (0x5933b7ff)), 3 },
        // The frame's 1-pixel line is centred on x 6, so pixel 6 takes half of it.
        { "inner frame", { 6, 300 }, panelAt (300).overlaidWith (juce::Colour (0x2c33b7ff)), 4 },
        { "highlighted All plate", { 14 + 10, 84 + 15 }, between (juce::Colour (0xff135982), juce::Colour (0xff08243b), 6.0f, 18.0f, 15), 3 },
        { "plain Init plate", { 14 + 10, 84 + 37 }, between (juce::Colour (0xff12283d), juce::Colour (0xff071827), 28.0f, 18.0f, 37), 3 },
        { "selected row outline", { 266 + 4, 92 + 22 }, juce::Colour (0xff33b7ff), 2 },
        { "plain row plate", { 266 + 320, 92 + 67 }, between (juce::Colour (0xff0e2237), juce::Colour (0xff061422), 49.0f, 36.0f, 67), 3 },
        { "rating box", { 266 + 486, 92 + 28 }, between (juce::Colour (0xff12314a), juce::Colour (0xff061422), 10.0f, 30.0f, 28), 3 },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (coloursClose (image.getPixelAt (c.at.x, c.at.y), c.expected, c.tolerance)) << c.label << " at " << c.at.toString();

    // Row 0's name in bright text; the blue outline marks the selected row only.
    EXPECT_TRUE (areaHasColour (image, { 266 + 78, 92 + 8, 238, 34 }, juce::Colour (0xffe6edf3)));
    EXPECT_FALSE (areaHasColour (image, { 266 + 78, 92 + 50, 238, 34 }, juce::Colour (0xff33b7ff))) << "only the selected row has the blue outline";
}
} // namespace

namespace
{
// The row's category cell: 12 characters or more are cut to ten plus "...",
// up to 11 are drawn whole. Compared by rendering the cell with each spelling.
TEST_F (PresetBrowserPanelTest, LongCategoriesAreCutToTenCharacters)
{
    const auto renderRow = [] (const juce::String& category)
    {
        // The list works here without a panel: one row, 42 + 8 pixels high. The snapshot ends at x
        // 78, where the name cell begins, so the category is all that can differ between two
        // renderings.
        PresetBrowserPanel::PresetList list;
        BrowserPresetItem row;
        row.category = category;
        row.name = "Row";
        list.rows = { row };
        list.setSize (570, 50);
        return list.createComponentSnapshot ({ 0, 0, 8 + 70, 50 }); // up to the end of the category cell
    };

    // The cut spelling has 13 characters in the true cases and is itself cut to ten plus "...",
    // which gives the same text again. "Utility Clip", at exactly 12, is the shortest that is cut.
    // "Hello World" has 11 and is drawn whole, so it must differ from "Hello Worl...".
    const struct
    {
        const char* category;
        const char* drawnAs;
        bool same;
    } cases[] {
        { "Arp / Sequence", "Arp / Sequ...", true },
        { "Utility Clip", "Utility Cl...", true },
        { "Parallel Dirt", "Parallel D...", true },
        { "Hello World", "Hello Worl...", false },
        { "Drum Bus", "Drum Bu...", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (samePixels (renderRow (c.category), renderRow (c.drawnAs)), c.same) << c.category << " as " << c.drawnAs;
}
} // namespace
