/*
 * Builds the editor's main panel, places and paints its sections, and keeps what they show in step
 * with the parameters. Attachments tie the knobs and the mode selector to their parameters. The
 * transfer view has none: each timer tick pushes the current values into it, and its handles write
 * back through setParameterValue. resized and paint both take their areas from computeLayout, so
 * the painted frames and the controls inside them stay aligned.
 */
#include "editor/MainPanel.h"

#include "editor/Palette.h"
#include "editor/SectionPainting.h"
#include "engine/ParameterIDs.h"
#include "engine/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace vlm::ui
{
namespace
{
    constexpr int timerIntervalMs = 50;
    constexpr int modePopupPollMs = 180;

    constexpr int headerHeight = 68;
    constexpr int outerMarginX = 18;
    constexpr int headerGap = 16;
    constexpr int meterSectionWidth = 122;
    constexpr int sectionGap = 14;
    constexpr int minTopRowHeight = 304;
    constexpr int shapeRowGap = 12;
    constexpr int shapeSectionHeight = 152;
    constexpr int maxShapeRowWidth = 900;
    constexpr int shapeColumns = 7;

    constexpr float sectionCornerRadius = 7.0f;
} // namespace

float gainToMeterPosition (float level)
{
    // The floor of 1.0e-6, which is -120 dB, keeps zero and negative levels out of the logarithm.
    // A NaN passes through std::max in this argument order and is caught by the next check.
    auto decibels = 20.0f * std::log10 (std::max (level, 1.0e-6f));

    if (std::isnan (decibels) || decibels < -100.0f)
        decibels = -100.0f;

    // A level of 0.5 is about -6 dB and gives (-6 + 60) / 80, or about 0.675, while -100 dB gives
    // -0.5 and is cut to 0. MeterView.cpp places its scale marks with the same 60 and 80, so both
    // have to change together.
    return juce::jlimit (0.0f, 1.0f, (decibels + 60.0f) / 80.0f);
}

MainPanel::MainPanel (juce::AudioProcessorValueTreeState& parametersToUse,
                      const dsp::MeterLevels* metersToRead,
                      const std::vector<FactoryPreset>* factoryPresets,
                      std::function<void (int)> onFactoryPresetSelected,
                      std::function<void()> onSelectSnapshotA,
                      std::function<void()> onSelectSnapshotB,
                      std::function<void()> onUndo,
                      std::function<void()> onRedo,
                      std::function<void()> onInit,
                      std::function<int()> getActiveSnapshotToUse)
    : parameters (parametersToUse)
    , meters (metersToRead)
    , getActiveSnapshot (std::move (getActiveSnapshotToUse))
    , header (parametersToUse,
              factoryPresets,
              std::move (onFactoryPresetSelected),
              std::move (onSelectSnapshotA),
              std::move (onSelectSnapshotB),
              std::move (onUndo),
              std::move (onRedo),
              std::move (onInit))
    , advancedPanel (parametersToUse)
{
    addAndMakeVisible (header);

    typeLabel.setText ("Type", juce::dontSendNotification);
    typeLabel.setJustificationType (juce::Justification::centred);
    typeLabel.setColour (juce::Label::textColourId, Palette::textMuted);
    typeLabel.setFont (juce::Font (10.0f, juce::Font::bold));
    addAndMakeVisible (typeLabel);
    addAndMakeVisible (modeSelector);

    // While the pop-up is open the meters and the transfer view keep their last state, because the
    // timer that feeds them is stopped until the poll starts it again.
    modeSelector.onBeforePopup = [this]
    {
        stopTimer();
        modePopupPoll.startTimer (modePopupPollMs);
    };

    addKnobWithLabel (driveKnob, driveLabel, "Drive", true);
    addKnobWithLabel (characterKnob, characterLabel, "Character", false);
    addKnobWithLabel (toneKnob, toneLabel, "Tone", false);
    addKnobWithLabel (inputKnob, inputLabel, "Input", false);
    addKnobWithLabel (ceilingKnob, ceilingLabel, "Ceiling", false);
    addKnobWithLabel (mixKnob, mixLabel, "Mix", false);
    addKnobWithLabel (outputKnob, outputLabel, "Output", false);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    addAndMakeVisible (transferView);
    addAndMakeVisible (advancedPanel);

    // Makes one setter per handle. The inner lambda copies this and the id pointer, so it outlives
    // setterFor; the text behind the pointer is not copied and has to outlive the view.
    const auto setterFor = [this] (const char* id)
    { return [this, id] (float value)
      { setParameterValue (id, value); }; };
    transferView.setHandleCallbacks (setterFor (ParameterIDs::drive),
                                     setterFor (ParameterIDs::character),
                                     setterFor (ParameterIDs::tone),
                                     setterFor (ParameterIDs::ceiling));

    // An attachment sets its control to the parameter's current value at once. The selector needs
    // its items before this point, because its attachment picks one by index. The attachments are
    // declared after the controls, so they are destroyed first and can still detach from them.
    modeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, ParameterIDs::mode, modeSelector);
    driveAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIDs::drive, driveKnob);
    characterAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIDs::character, characterKnob);
    toneAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIDs::tone, toneKnob);
    inputAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIDs::input, inputKnob);
    ceilingAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIDs::ceiling, ceilingKnob);
    mixAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIDs::mix, mixKnob);
    outputAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIDs::output, outputKnob);

    // The view starts with its own defaults; without this its first frame would
    // show them instead of the current mode until the first tick.
    showParametersInTransferView();
    startTimer (timerIntervalMs);
}

MainPanel::~MainPanel()
{
    // The poll's callback starts the panel's timer, so both have to stop here, before the members
    // that the two callbacks touch are destroyed.
    modePopupPoll.stopTimer();
    stopTimer();
}

void MainPanel::addKnobWithLabel (VelmorKnob& knob, juce::Label& label, const juce::String& text, bool isPrimary)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, isPrimary ? Palette::textBright : Palette::textMuted);
    label.setFont (isPrimary ? juce::Font (15.0f, juce::Font::bold) : juce::Font (12.0f, juce::Font::plain));
    addAndMakeVisible (label);
    addAndMakeVisible (knob);
}

// Cuts strips off one shrinking rectangle, so the order of the calls decides who gets space first.
// At 1000 by 620 the area below the header is 964 by 520. The meters and their gaps leave 692 in
// the middle, of which driveCore takes 300, advanced 132 and transfer the 232 that remain after
// two gaps.
MainPanel::Layout MainPanel::computeLayout() const
{
    const auto w = getWidth();
    const auto h = getHeight();

    Layout layout;
    layout.header = { 0, 0, w, juce::jmin (h, headerHeight) };

    const auto headerBottom = layout.header.getHeight();
    juce::Rectangle<int> area (outerMarginX, headerBottom + headerGap, juce::jmax (w - 2 * outerMarginX, 0), juce::jmax (h - headerBottom - 2 * headerGap, 0));

    layout.input = area.removeFromLeft (meterSectionWidth);
    area.removeFromLeft (sectionGap);
    layout.output = area.removeFromRight (meterSectionWidth);
    area.removeFromRight (sectionGap);

    const auto middleWidth = area.getWidth();
    // The 164 equals shapeRowGap plus shapeSectionHeight (12 + 152) and has to follow them. An
    // area 520 high gives the top row 356 and the shape section its full 152. Below 468 the top
    // row holds its 304 and the shape section shrinks instead, since removeFromTop takes no more
    // than is left.
    auto topRow = area.removeFromTop (juce::jmax (minTopRowHeight, area.getHeight() - 164));

    layout.driveCore = topRow.removeFromLeft (juce::jlimit (300, 344, middleWidth / 3));
    topRow.removeFromLeft (sectionGap);
    layout.advanced = topRow.removeFromRight (juce::jlimit (132, 158, topRow.getWidth() / 4));
    topRow.removeFromRight (sectionGap);
    layout.transfer = topRow;

    area.removeFromTop (shapeRowGap);
    layout.shape = area.removeFromTop (shapeSectionHeight);
    return layout;
}

void MainPanel::resized()
{
    const auto layout = computeLayout();

    header.setBounds (layout.header);
    inputMeter.setBounds (layout.input.reduced (10, 38));
    outputMeter.setBounds (layout.output.reduced (10, 38));

    auto drive = layout.driveCore.reduced (18, 28);
    driveLabel.setBounds (drive.removeFromTop (20));
    driveKnob.setBounds (drive);

    transferView.setBounds (layout.transfer.reduced (14, 36));

    const auto shape = layout.shape.reduced (18);
    const auto rowWidth = juce::jmin (shape.getWidth(), maxShapeRowWidth);
    // Centres the row once the section is wider than maxShapeRowWidth. The integer division below
    // can leave a few pixels free on the right: 656 makes seven columns of 93 with 5 over.
    auto row = shape.withX (shape.getX() + (shape.getWidth() - rowWidth) / 2).withWidth (rowWidth);
    const auto columnWidth = rowWidth / shapeColumns;

    const std::pair<juce::Label*, juce::Component*> columns[] {
        { &inputLabel, &inputKnob },
        { &typeLabel, &modeSelector },
        { &characterLabel, &characterKnob },
        { &toneLabel, &toneKnob },
        { &ceilingLabel, &ceilingKnob },
        { &mixLabel, &mixKnob },
        { &outputLabel, &outputKnob },
    };

    for (const auto& [label, control] : columns)
    {
        auto column = row.removeFromLeft (columnWidth).reduced (6);
        label->setBounds (column.removeFromTop (18));

        if (control == &modeSelector)
            modeSelector.setBounds (column.removeFromTop (32).reduced (0, 1));
        else
            control->setBounds (column);
    }

    advancedPanel.setBounds (layout.advanced);
}

void MainPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0f2035), 0.0f, 0.0f, juce::Colour (0xff071321), 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);

    g.setColour (juce::Colour (0x4724445e));

    for (int y = 78; y < h; y += 18)
        if (w > 0)
            g.fillRect (0, y, w, 1);

    const auto layout = computeLayout();
    const std::pair<juce::Rectangle<int>, const char*> sections[] {
        { layout.input, "INPUT" },
        { layout.output, "OUTPUT" },
        { layout.driveCore, "DRIVE CORE" },
        { layout.transfer, "TRANSFER" },
        { layout.shape, "SHAPE" },
    };

    for (const auto& section : sections)
        drawSectionPanel (g, section.first.toFloat(), sectionCornerRadius);

    // A second pass, so that no section's panel is painted over a title. The clamps keep the title
    // box from going negative in a small section: a height of 30 leaves 10, and 20 or less leaves
    // 0.
    for (const auto& [area, title] : sections)
        drawSectionTitle (g, title, { area.getX() + 14, area.getY() + 10, juce::jmax (area.getWidth() - 28, 0), juce::jmin (juce::jmax (area.getHeight() - 20, 0), 18) });

    g.setColour (Palette::edgeDark);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), 1.0f);
}

void MainPanel::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

// Runs on the message thread; the levels and the raw parameter values are
// atomics that the audio thread writes, so nothing here takes a lock.
void MainPanel::timerCallback()
{
    // setLevel moves the bar one smoothing step per call, so timerIntervalMs also sets how fast
    // the meters rise and fall. The meters pointer has to stay valid while the timer runs.
    inputMeter.setLevel (gainToMeterPosition (meters->inputPeak.load (std::memory_order_relaxed)));
    outputMeter.setLevel (gainToMeterPosition (meters->outputPeak.load (std::memory_order_relaxed)));
    showParametersInTransferView();
}

void MainPanel::showParametersInTransferView()
{
    const auto ceiling = getParameterValue (ParameterIDs::ceiling);
    const auto bias = getParameterValue (ParameterIDs::bias);
    const auto tone = getParameterValue (ParameterIDs::tone);
    const auto character = getParameterValue (ParameterIDs::character);
    const auto drive = getParameterValue (ParameterIDs::drive);
    const auto mode = (int) getParameterValue (ParameterIDs::mode);

    transferView.setParameters (mode, drive, character, tone, bias, ceiling);
}

void MainPanel::ModePopupPoll::timerCallback()
{
    // The poll keeps running while the pop-up is open, so the display can resume up to about 180
    // ms after it closes.
    if (owner.modeSelector.isPopupActive())
        return;

    stopTimer();
    owner.startTimer (timerIntervalMs);
}

// The transfer view's handles arrive here. The matching knob follows through its attachment and
// the view itself through the next tick, so no control needs setting by hand.
void MainPanel::setParameterValue (const juce::String& id, float plainValue)
{
    setPlainParameterValue (parameters, id, plainValue);
}

float MainPanel::getParameterValue (const juce::String& id) const
{
    if (auto* value = parameters.getRawParameterValue (id))
        return value->load (std::memory_order_relaxed);

    return 0.0f;
}
} // namespace vlm::ui
