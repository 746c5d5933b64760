#pragma once

#include "editor/PresetBrowserModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vlm::ui
{
// The preset browser: lists one bank's presets, filters them by category and
// type, sorts them, and hands each chosen row to onLoadPreset. It never closes
// itself and never changes the rows it was given; only the displayed copies
// take a rating set with the rating pop-up, until the next list refresh.
class PresetBrowserPanel final : public juce::Component
{
public:
    // The category column at the left; a click chooses a category.
    class CategoryList final : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;

        void setSelectedCategory (const juce::String& category);

        std::function<void (juce::String)> onCategoryChosen;
        std::vector<juce::String> categories; // "All", then the bank's categories in display order
        juce::String selectedCategory; // empty: the "All" row
    };

    // The preset rows; a click chooses a row, or opens the rating pop-up in the
    // row's rating zone.
    class PresetList final : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;

        // Moves the selection by step, wrapping at both ends, and chooses the
        // row. Like selectFirst, it scrolls the row into view when the list sits
        // in a viewport.
        void selectRelative (int step);
        // Selects and chooses row 0.
        void selectFirst();

        // The rating box of a row, in list coordinates; the rating pop-up opens there.
        juce::Rectangle<int> getRatingBoxArea (int row) const;

        std::function<void (BrowserPresetItem)> onPresetChosen;
        std::vector<BrowserPresetItem> rows; // filtered, sorted copies as drawn
        int selectedRow = -1;

    private:
        void chooseRow (int row);
        void scrollRowIntoView (int row);
        void showRatingMenu (int row);
    };

    // items: every row of both banks; initialBank 2 shows the user bank first,
    // any other value the factory bank.
    PresetBrowserPanel (std::vector<BrowserPresetItem> items, int initialBank, std::function<void (BrowserPresetItem)> onLoadPreset);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    friend struct PresetBrowserPanelInspector;

    void rebuildFilters();
    void refreshList();

    void bankBoxChanged();
    void categoryBoxChanged();
    void categoryChosen (const juce::String& category);
    void listOptionsChanged();

    juce::Rectangle<int> listHeaderArea;
    juce::String categoryFilter;
    int bank = 1;
    juce::ComboBox bankBox, categoryBox, typeBox, sortBox, orderBox, ratingBox;
    juce::TextButton previousButton { "<" }, nextButton { ">" };
    juce::Viewport categoryViewport, presetViewport;
    CategoryList categoryList;
    PresetList presetList;
    std::vector<BrowserPresetItem> items;
    std::function<void (BrowserPresetItem)> onLoadPreset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserPanel)
};
} // namespace vlm::ui
