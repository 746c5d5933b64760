/*
 * Shows the preset browser: a category list on the left, a filtered and sorted preset list on the
 * right, and the boxes that steer both. The panel holds the items of both banks; rebuildFilters
 * derives the category and type choices for the current bank, and refreshList copies the passing
 * rows into the preset list. Choosing a category also chooses the first resulting row, whereas
 * changes of bank, type, sort, order or pin only refresh the list. Clicks, buttons and category
 * changes all choose a row through chooseRow, which runs the load callback.
 */
#include "editor/PresetBrowserPanel.h"

#include "editor/ComboBoxColours.h"
#include "editor/Palette.h"
#include "editor/SectionPainting.h"

#include <algorithm>

namespace vlm::ui
{
namespace
{
    constexpr int categoryRowHeight = 22;
    constexpr int presetRowHeight = 42;
    constexpr int listMargin = 4; // above the first row and below the last

    // The rating zone of a preset row: from X to X + ratingZoneWidth inclusive.
    constexpr int ratingZoneLeftLimit = 474;
    constexpr int ratingZoneWidth = 54;

    // An empty list keeps the height of one row: 0 presets give 42 + 8 = 50 pixels, and 10 presets
    // give 428.
    int listHeight (size_t count, int rowHeight)
    {
        return juce::jmax (static_cast<int> (count), 1) * rowHeight + 2 * listMargin;
    }

    // The parts of a preset row in a list of w by h pixels. Row i starts at
    // y = 4 + 42 i; its rating box is (boxX, that + 6, boxWidth, boxHeight).
    struct PresetRowLayout
    {
        // Columns take their width from the left, so a narrow list loses the rating box first, and
        // sizes stop at zero. At the panel's default size the list is 570 wide: columns is 554,
        // the cells take 70, 238 and 166, and the box is 54 - 4 = 50 wide, starting at x = 484.
        // With room for a full row, the plate is 36 high, the text 34 and the box 30.
        PresetRowLayout (int w, int h)
        {
            const auto rowHeight = juce::jmin (juce::jmax (h - 2 * listMargin, 0), presetRowHeight);
            plateHeight = juce::jmax (rowHeight - 6, 0);
            plateWidth = juce::jmax (w - 8, 0);
            textHeight = juce::jmax (rowHeight - 8, 0);
            boxHeight = juce::jmax (textHeight - 4, 0);

            const auto columns = juce::jmax (plateWidth - 8, 0);
            categoryWidth = juce::jmin (columns, 70);
            nameWidth = juce::jmin (columns - categoryWidth, 238);
            characterWidth = juce::jmin (columns - categoryWidth - nameWidth, 166);
            boxWidth = juce::jmax (juce::jmin (columns - categoryWidth - nameWidth - characterWidth, 54) - 4, 0);
            boxX = 8 + categoryWidth + nameWidth + characterWidth + 2;
        }

        // In this order, as paint unpacks them.
        int plateHeight, plateWidth, textHeight, boxHeight;
        int categoryWidth, nameWidth, characterWidth, boxWidth, boxX;
    };

    void styleComboBox (juce::ComboBox& box, const juce::String& placeholder)
    {
        box.setTextWhenNothingSelected (placeholder);
        setComboBoxColours (box);
    }

    // Callers pass the plate's corner moved by half a pixel; taking one pixel off the size keeps a
    // one-pixel stroke inside the plate. A plate 100 wide at x = 4 is outlined from 4.5 to 103.5,
    // so the stroke covers 4 to 104.
    void outlineRounded (juce::Graphics& g, float x, float y, float w, float h, float cornerRadius, juce::Colour colour, float thickness)
    {
        g.setColour (colour);
        g.drawRoundedRectangle ({ x, y, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, cornerRadius, thickness);
    }

    // The category cell is 70 pixels wide: long names are cut to ten
    // characters before the ellipsis rather than wherever the font runs out.
    juce::String shortCategoryText (const juce::String& category)
    {
        // "Parallel Dirt", with 13 characters, becomes "Parallel D...", while names of up to 11
        // characters such as "Pre-Master" stay whole.
        return category.length() >= 12 ? category.substring (0, 10) + "..." : category;
    }
} // namespace

//==============================================================================
void PresetBrowserPanel::CategoryList::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0x4c071827));

    const auto rowHeight = juce::jmin (juce::jmax (h - 2 * listMargin, 0), categoryRowHeight);
    const auto plateWidth = juce::jmax (w - 8, 0);
    const auto plateHeight = juce::jmax (rowHeight - 4, 0);

    for (size_t i = 0; i < categories.size(); ++i)
    {
        const auto& text = categories[i];
        const auto y = listMargin + categoryRowHeight * static_cast<int> (i);
        const auto highlighted = text == selectedCategory || (selectedCategory.isEmpty() && text == allCategoryLabel);

        const juce::Rectangle<float> plate { 4.0f, (float) y + 2.0f, (float) plateWidth, (float) plateHeight };
        fillVerticalGradient (g, plate, 4.0f, juce::Colour (highlighted ? 0xff135982 : 0xff12283d), juce::Colour (highlighted ? 0xff08243b : 0xff071827));

        if (highlighted)
            outlineRounded (g, 4.5f, (float) y + 2.5f, (float) plateWidth, (float) plateHeight, 4.0f, Palette::accentBlue, 1.4f);
        else
            outlineRounded (g, 4.5f, (float) y + 2.5f, (float) plateWidth, (float) plateHeight, 4.0f, Palette::edgeDark, 1.0f);

        g.setColour (Palette::textBright);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (text, juce::Rectangle<float> (4.0f, (float) y, (float) plateWidth, (float) rowHeight), juce::Justification::centred, true);
    }
}

void PresetBrowserPanel::CategoryList::mouseDown (const juce::MouseEvent& e)
{
    // Truncating toward zero gives the margin above the first row to row 0.
    const auto row = (e.y - listMargin) / categoryRowHeight;

    // The bottom margin yields a row one past the end: with 3 categories, y = 70 gives 66 / 22 =
    // 3, and the click is ignored.
    if (row < 0 || row >= static_cast<int> (categories.size()))
        return;

    const auto& text = categories[(size_t) row];
    // Stored as the filter value rather than the label, since passesBrowserFilter takes an empty
    // string to mean every category.
    selectedCategory = text == allCategoryLabel ? juce::String() : text;
    repaint();

    if (onCategoryChosen)
        onCategoryChosen (selectedCategory);
}

// Moves the highlight without calling onCategoryChosen, so the panel can mirror the category box
// here without starting another round of filtering and choosing.
void PresetBrowserPanel::CategoryList::setSelectedCategory (const juce::String& category)
{
    selectedCategory = category;
    repaint();
}

//==============================================================================
void PresetBrowserPanel::PresetList::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0x40071827));

    if (rows.empty())
        return;

    // Structured bindings follow the order of declaration in PresetRowLayout, not the names. The
    // members are all ints, so a swapped pair would still compile and only show up as a wrong
    // drawing.
    const auto [plateHeight, plateWidth, textHeight, boxHeight, categoryWidth, nameWidth, characterWidth, boxWidth, boxX] = PresetRowLayout (w, h);

    const auto clip = g.getClipBounds();

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto top = listMargin + presetRowHeight * static_cast<int> (i);

        // Skips rows outside the region being redrawn, which matters in a list far taller than its
        // view. A row that merely borders on the region is skipped too.
        if (top >= clip.getBottom() || top + presetRowHeight <= clip.getY())
            continue;

        const auto selected = static_cast<int> (i) == selectedRow;
        const auto t = (float) top;

        fillVerticalGradient (g, { 4.0f, t + 3.0f, (float) plateWidth, (float) plateHeight }, 4.0f, juce::Colour (selected ? 0xff123d5e : 0xff0e2237), juce::Colour (selected ? 0xff071e33 : 0xff061422));

        if (selected)
            outlineRounded (g, 4.5f, t + 3.5f, (float) plateWidth, (float) plateHeight, 4.0f, Palette::accentBlue, 1.4f);
        else
            outlineRounded (g, 4.5f, t + 3.5f, (float) plateWidth, (float) plateHeight, 4.0f, juce::Colour (0xcc07111d), 1.0f);

        const auto textTop = t + 4.0f;

        g.setColour (Palette::textMuted);
        g.setFont (juce::Font (9.0f, juce::Font::plain));
        g.drawText (shortCategoryText (row.category), juce::Rectangle<float> (8.0f, textTop, (float) categoryWidth, (float) textHeight), juce::Justification::centred, true);

        g.setColour (Palette::textBright);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (row.name, juce::Rectangle<float> ((float) (8 + categoryWidth), textTop, (float) nameWidth, (float) textHeight), juce::Justification::centred, true);

        g.setColour (Palette::textMuted);
        g.setFont (juce::Font (9.0f, juce::Font::plain));
        g.drawText (presetCharacterText (row), juce::Rectangle<float> ((float) (8 + categoryWidth + nameWidth), textTop, (float) characterWidth, (float) textHeight), juce::Justification::centred, true);

        const juce::Rectangle<float> box { (float) boxX, t + 6.0f, (float) boxWidth, (float) boxHeight };
        fillVerticalGradient (g, box, 4.0f, juce::Colour (0xff12314a), juce::Colour (0xff061422));
        outlineRounded (g, (float) boxX + 0.5f, t + 6.5f, (float) boxWidth, (float) boxHeight, 4.0f, juce::Colour (0xe63a5268), 1.0f);

        g.setColour (Palette::textBright);
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText (juce::String (juce::jlimit (0, 5, row.rating)), juce::Rectangle<float> ((float) boxX + 7.0f, t + 6.0f, (float) juce::jmax (boxWidth - 14, 0), (float) boxHeight), juce::Justification::centredLeft, true);

        const auto cx = (float) (boxX + boxWidth - 13);
        const auto cy = (float) (top + 4 + boxHeight / 2);
        juce::Path chevron;
        chevron.startNewSubPath (cx - 4.0f, cy);
        chevron.lineTo (cx, cy + 4.5f);
        chevron.lineTo (cx + 4.0f, cy);
        g.setColour (Palette::accentTeal);
        g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

void PresetBrowserPanel::PresetList::mouseDown (const juce::MouseEvent& e)
{
    const auto row = (e.y - listMargin) / presetRowHeight;

    if (row < 0 || row >= static_cast<int> (rows.size()))
        return;

    // For a list 570 wide this is min (562, 474) + 4 = 478, so a click at x from 478 to 532 opens
    // the menu. In a list narrower than 482 the zone moves left with the plate's right edge.
    const auto ratingZoneStart = juce::jmin (juce::jmax (getWidth() - 8, 0), ratingZoneLeftLimit) + 4;

    if (e.x >= ratingZoneStart && e.x <= ratingZoneStart + ratingZoneWidth)
        showRatingMenu (row);
    else
        chooseRow (row);
}

void PresetBrowserPanel::PresetList::selectRelative (int step)
{
    if (rows.empty())
        return;

    const auto count = static_cast<int> (rows.size());
    // The second modulo is needed because % keeps the sign of its left operand: with 5 rows,
    // stepping back from row 0 gives (-1 + 5) % 5 = 4. With nothing selected, either direction
    // starts at row 0.
    const auto row = selectedRow < 0 ? 0 : ((selectedRow + step) % count + count) % count;
    scrollRowIntoView (row);
    chooseRow (row);
}

// Called after a category change, once refreshList has filled the rows. An empty result chooses
// nothing, so the load callback does not run.
void PresetBrowserPanel::PresetList::selectFirst()
{
    if (rows.empty())
        return;

    scrollRowIntoView (0);
    chooseRow (0);
}

juce::Rectangle<int> PresetBrowserPanel::PresetList::getRatingBoxArea (int row) const
{
    const PresetRowLayout layout (getWidth(), getHeight());
    return { layout.boxX, listMargin + presetRowHeight * row + 6, layout.boxWidth, layout.boxHeight };
}

// Rows chosen by the buttons or a category may lie outside the viewport; the
// list scrolls as little as it can to show the whole row with the margin
// between it and its neighbours (the list's own margin at either end).
void PresetBrowserPanel::PresetList::scrollRowIntoView (int row)
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();

    if (viewport == nullptr)
        return;

    // Row i is drawn from 4 + 42 i, so these bounds take in 4 pixels on either side of it. In a
    // view 524 tall at position 0, row 12 spans 504 to 554 and moves the view to 30; row 11 ends
    // at 512 and moves nothing.
    const auto top = presetRowHeight * row;
    const auto bottom = top + presetRowHeight + 2 * listMargin;
    const auto view = viewport->getViewArea();

    if (top < view.getY())
        viewport->setViewPosition (view.getX(), top);
    else if (bottom > view.getBottom())
        viewport->setViewPosition (view.getX(), juce::jmax (bottom - view.getHeight(), 0));
}

// The row must be a valid index; the callers check this beforehand. Choosing the row that is
// already selected runs the callback again.
void PresetBrowserPanel::PresetList::chooseRow (int row)
{
    selectedRow = row;
    repaint();

    if (onPresetChosen)
        onPresetChosen (rows[(size_t) row]);
}

void PresetBrowserPanel::PresetList::showRatingMenu (int row)
{
    const auto current = rows[(size_t) row].rating;

    juce::PopupMenu menu;
    // Ids are one above the rating because a menu result of 0 means it was dismissed without a
    // choice; id 1 therefore stands for rating 0.
    for (int rating = 0; rating <= 5; ++rating)
        menu.addItem (rating + 1, juce::String (rating), true, rating == current);

    // The menu opens at the clicked row's rating box: with the whole list as its
    // target (some thousand pixels tall) it would open at the list's left edge.
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (localAreaToGlobal (getRatingBoxArea (row)));

    // The list may be gone (browser closed) or refreshed before the answer comes.
    menu.showMenuAsync (options,
                        [list = juce::Component::SafePointer<PresetList> (this), row] (int result)
                        {
                            if (list == nullptr || result == 0 || row >= static_cast<int> (list->rows.size()))
                                return;

                            list->rows[(size_t) row].rating = juce::jmin (result - 1, 5);
                            list->repaint();
                        });
}

//==============================================================================
PresetBrowserPanel::PresetBrowserPanel (std::vector<BrowserPresetItem> itemsToShow, int initialBank, std::function<void (BrowserPresetItem)> onLoad)
    : bank (initialBank == 2 ? 2 : 1)
    , items (std::move (itemsToShow))
    , onLoadPreset (std::move (onLoad))
{
    for (auto* child : std::initializer_list<juce::Component*> { &bankBox, &categoryBox, &typeBox, &sortBox, &orderBox, &ratingBox, &previousButton, &nextButton, &categoryViewport, &presetViewport })
        addAndMakeVisible (child);

    styleComboBox (bankBox, "Bank");
    styleComboBox (categoryBox, "Category");
    styleComboBox (typeBox, "Type");
    styleComboBox (sortBox, "Sort");
    styleComboBox (orderBox, "Order");
    styleComboBox (ratingBox, "0");

    bankBox.addItem ("factory.ryn", 1);
    bankBox.addItem ("user.ryn", 2);
    bankBox.setSelectedId (bank, juce::dontSendNotification);

    sortBox.addItem ("Preset Name", byName);
    sortBox.addItem ("CAT", byCategory);
    sortBox.addItem ("Rating", byRating);
    sortBox.setSelectedId (byName, juce::dontSendNotification);

    orderBox.addItem ("Asc", 1);
    orderBox.addItem ("Desc", 2);
    orderBox.setSelectedId (1, juce::dontSendNotification);

    // Id 1 is "no pin"; ids 2..6 pin the ratings 5 down to 1.
    ratingBox.addItem ("0", 1);
    // 7 - rating gives id 2 for rating 5 and id 6 for rating 1; refreshList uses the same formula
    // to turn the id back into a rating.
    for (int rating = 5; rating >= 1; --rating)
        ratingBox.addItem (juce::String (rating), 7 - rating);
    ratingBox.setSelectedId (1, juce::dontSendNotification);

    for (auto* button : { &previousButton, &nextButton })
    {
        button->setColour (juce::TextButton::buttonColourId, Palette::controlFill);
        button->setColour (juce::TextButton::textColourOffId, Palette::textBright);
    }

    // False leaves ownership with the panel: the lists are its members, so the viewports must not
    // delete them.
    categoryViewport.setViewedComponent (&categoryList, false);
    presetViewport.setViewedComponent (&presetList, false);

    for (auto* viewport : { &categoryViewport, &presetViewport })
    {
        viewport->setScrollBarsShown (true, false, false, false);
        viewport->setScrollBarThickness (8);
    }

    categoryList.onCategoryChosen = [this] (const juce::String& category)
    { categoryChosen (category); };
    presetList.onPresetChosen = [this] (const BrowserPresetItem& item)
    {
        if (onLoadPreset)
            onLoadPreset (item);
    };
    bankBox.onChange = [this]
    { bankBoxChanged(); };
    sortBox.onChange = [this]
    { listOptionsChanged(); };
    orderBox.onChange = [this]
    { listOptionsChanged(); };
    ratingBox.onChange = [this]
    { listOptionsChanged(); };
    typeBox.onChange = [this]
    { listOptionsChanged(); };
    previousButton.onClick = [this]
    { presetList.selectRelative (-1); };
    nextButton.onClick = [this]
    { presetList.selectRelative (1); };
    categoryBox.onChange = [this]
    { categoryBoxChanged(); };

    // The order matters: refreshList reads the type box that rebuildFilters fills, and setSize
    // triggers resized, which takes the lists' heights from the rows they hold by then.
    rebuildFilters();
    refreshList();
    setSize (860, 630);
}

void PresetBrowserPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff152a40), 0.0f, 0.0f, juce::Colour (0xff06111f), 0.0f, h, false));
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, 8.0f);

    outlineRounded (g, 0.5f, 0.5f, w, h, 8.0f, Palette::edgeDark, 1.0f);

    g.setColour (juce::Colour (0x5933b7ff));
    // The divider stands in the gap between the columns: the left one ends at 14 + 234 = 248 and
    // the right one begins at 266.
    if (h - 20.0f > 0.0f)
        g.fillRect (juce::Rectangle<float> (252.0f, 10.0f, 1.0f, h - 20.0f));
    g.drawRoundedRectangle ({ 6.0f, 6.0f, juce::jmax (w - 12.0f, 0.0f), juce::jmax (h - 12.0f, 0.0f) }, 6.0f, 1.0f);

    drawSectionTitle (g, "SORT", { sortBox.getX(), 16, sortBox.getWidth(), 18 });
    drawSectionTitle (g, "ORDER", { orderBox.getX(), 16, orderBox.getWidth(), 18 });

    g.setColour (juce::Colour (0xbf94a5b3));
    g.setFont (juce::Font (10.0f, juce::Font::bold));

    // A copy, because removeFromLeft shortens the rectangle it is called on and the next paint
    // needs the full area again. The first three widths repeat the column limits in
    // PresetRowLayout and must change with them.
    auto header = listHeaderArea;
    for (const auto& [title, width] : { std::pair<const char*, int> { "Type", 70 }, { "Preset Name", 238 }, { "Character", 166 }, { "Rating", 80 } })
        g.drawText (title, header.removeFromLeft (juce::jmin (header.getWidth(), width)).toFloat(), juce::Justification::centred, true);
}

void PresetBrowserPanel::resized()
{
    constexpr int margin = 14;
    // Strips are cut off the inner area with jmin, so a small panel runs out at zero instead of
    // giving negative sizes. At 860 x 630 the inner area is 832 x 602, the left column is 234
    // wide, and the right area begins at x = 266 with 580 pixels.
    const auto width = juce::jmax (getWidth() - 2 * margin, 0);
    const auto height = juce::jmax (getHeight() - 2 * margin, 0);

    // Left column: bank and category boxes above the category list.
    const auto left = juce::jmin (width, 234);
    const auto gap = juce::jmin (width - left, 18);
    const auto right = margin + left + gap;
    const auto rightWidth = width - left - gap;

    const auto leftStrip = juce::jmin (height, 48);
    bankBox.setBounds (18, 22, juce::jmax (left / 2 - 8, 0), juce::jmax (leftStrip - 16, 0));
    categoryBox.setBounds (18 + left / 2, 22, juce::jmax (left - left / 2 - 8, 0), juce::jmax (leftStrip - 16, 0));

    const auto leftGap = juce::jmin (height - leftStrip, 22);
    categoryViewport.setBounds (margin, margin + leftStrip + leftGap, left, height - leftStrip - leftGap);

    // Right area: the list options, the column titles and the preset list.
    const auto rightStrip = juce::jmin (height, 50);
    const auto comboHeight = juce::jmax (rightStrip - 16, 0);
    const auto typeCell = juce::jmin (rightWidth, 116);
    typeBox.setBounds (right + 4, 22, juce::jmax (typeCell - 8, 0), comboHeight);
    const auto sortCell = juce::jmin (rightWidth - typeCell, 126);
    sortBox.setBounds (right + typeCell + 4, 22, juce::jmax (sortCell - 8, 0), comboHeight);

    const auto buttonHeight = juce::jmax (sortBox.getHeight() - 2, 0);
    previousButton.setBounds (sortBox.getRight() + 10, sortBox.getY() + 1, 23, buttonHeight);
    nextButton.setBounds (sortBox.getRight() + 37, sortBox.getY() + 1, 23, buttonHeight);

    orderBox.setBounds (right + 382, 22, 86, comboHeight);
    ratingBox.setBounds (right + 476, 22, 58, comboHeight);

    const auto titleRow = juce::jmin (height - rightStrip, 28);
    listHeaderArea = { right, margin + rightStrip + 2, juce::jmax (rightWidth, 0), juce::jmax (titleRow - 4, 0) };
    presetViewport.setBounds (right, margin + rightStrip + titleRow, rightWidth, height - rightStrip - titleRow);

    // The lists are 10 pixels narrower than their viewports, which leaves room for the 8-pixel
    // scroll bar. Their heights come from the row counts, and the viewports scroll whatever
    // exceeds their own height.
    categoryList.setSize (categoryViewport.getWidth() - 10, listHeight (categoryList.categories.size(), categoryRowHeight));
    presetList.setSize (presetViewport.getWidth() - 10, listHeight (presetList.rows.size(), presetRowHeight));
}

// Offers only what the current bank contains and sets both boxes back to their first item. It
// leaves categoryFilter alone, so a caller that changes the bank must clear that as well, as
// bankBoxChanged does.
void PresetBrowserPanel::rebuildFilters()
{
    std::vector<juce::String> categories, types;

    for (const auto& item : items)
    {
        if (item.bank != bank)
            continue;

        if (std::find (categories.begin(), categories.end(), item.category) == categories.end())
            categories.push_back (item.category);

        if (std::find (types.begin(), types.end(), item.type) == types.end())
            types.push_back (item.type);
    }

    const auto stringOrder = [] (const juce::String& a, const juce::String& b)
    { return a.compare (b) < 0; };
    std::sort (categories.begin(), categories.end(), stringOrder);
    std::sort (types.begin(), types.end(), stringOrder);

    // "All" has rank 0, so it stays in front of the sorted categories and gets item id 1, which
    // categoryBoxChanged reads as no filter.
    categories.insert (categories.begin(), allCategoryLabel);
    sortCategoriesForDisplay (categories);

    // Silent, because a notification would reach categoryBoxChanged, which chooses a preset.
    categoryBox.clear (juce::dontSendNotification);
    for (size_t i = 0; i < categories.size(); ++i)
        categoryBox.addItem (categories[i], static_cast<int> (i) + 1);
    categoryBox.setSelectedId (1, juce::dontSendNotification);

    categoryList.categories = categories;
    categoryList.setSize (categoryList.getWidth(), listHeight (categories.size(), categoryRowHeight));
    categoryList.repaint();
    categoryList.setSelectedCategory ({});

    typeBox.clear (juce::dontSendNotification);
    typeBox.addItem ("All Types", 1);
    for (size_t i = 0; i < types.size(); ++i)
        typeBox.addItem (types[i], static_cast<int> (i) + 2);
    typeBox.setSelectedId (1, juce::dontSendNotification);
}

void PresetBrowserPanel::refreshList()
{
    const auto typeFilter = typeBox.getSelectedId() < 2 ? juce::String() : typeBox.getText();

    std::vector<BrowserPresetItem> rows;
    for (const auto& item : items)
        if (passesBrowserFilter (item, bank, categoryFilter, typeFilter))
            rows.push_back (item);

    const auto pinId = ratingBox.getSelectedId();
    // Id 3 gives 7 - 3 = 4 and pins rating 4; id 1 gives 0, which pins nothing.
    const BrowserSortOrder order { pinId >= 2 ? 7 - pinId : 0, sortBox.getSelectedId(), orderBox.getSelectedId() == 2 };
    std::stable_sort (rows.begin(), rows.end(), order);

    presetList.rows = std::move (rows);
    // With row 7 selected and only 3 rows left, the selection moves to row 2. An empty result sets
    // it to -1, and the next list with rows then highlights row 0.
    const auto count = static_cast<int> (presetList.rows.size());
    // The highlighted position stays; what stands there now is not chosen.
    presetList.selectedRow = count == 0 ? -1 : juce::jlimit (0, count - 1, presetList.selectedRow);

    presetList.setSize (presetList.getWidth(), listHeight (presetList.rows.size(), presetRowHeight));
    presetList.repaint();

    // On screen, the layout runs again at once to fit the list to its viewport. During
    // construction the panel is not showing yet, and the closing setSize does this instead.
    if (isShowing())
        resized();
}

// The bank must be set before the two calls below, since both select items by it. Category and
// type go back to no filter, while sort, order and pin keep their settings.
void PresetBrowserPanel::bankBoxChanged()
{
    bank = bankBox.getSelectedId() == 2 ? 2 : 1;
    categoryFilter = {};
    rebuildFilters();
    refreshList();
}

// Item 1 is "All" and becomes the empty filter. The rows must be refreshed before selectFirst, or
// it would choose from the previous category.
void PresetBrowserPanel::categoryBoxChanged()
{
    categoryFilter = categoryBox.getSelectedId() > 1 ? categoryBox.getText() : juce::String();
    categoryList.setSelectedCategory (categoryFilter);
    refreshList();
    presetList.selectFirst();
}

// The counterpart of categoryBoxChanged for clicks in the category list, which has already moved
// its own highlight. The box is updated without notification; otherwise categoryBoxChanged would
// run as well and choose the first row a second time.
void PresetBrowserPanel::categoryChosen (const juce::String& category)
{
    categoryFilter = category;
    categoryBox.setText (category.isEmpty() ? allCategoryLabel : category, juce::dontSendNotification);
    refreshList();
    presetList.selectFirst();
}

// Chooses no row, so sorting, pinning or filtering by type does not load a preset.
void PresetBrowserPanel::listOptionsChanged()
{
    refreshList();
}
} // namespace vlm::ui
