#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace vlm::ui
{
// How a preset element is laid out as text.
enum class PresetTextForm
{
    // As the framework writes XML by default: the declaration and an empty
    // line, CR LF line ends, children indented by two spaces, attributes
    // wrapped after 60 columns, and a CR LF after the root.
    laidOut,

    // The declaration and an empty line, then the element on one line as the
    // compact form writes it.
    oneLine,

    // The element alone on one line, one space before each attribute and no
    // declaration. No reader's count (bytes, elements, attributes, nesting,
    // bytes and entities of a value) comes out larger than in any XML text
    // the element could have been read from.
    compact
};

// The element as preset file text (UTF-8), always well-formed XML. Values
// keep every character as it is (line ends and control characters too, which
// the framework's reader keeps as they are) except these, which become
// entities: '&', '<', the quote around the value, whichever of the two occurs
// less often in it, and characters that are not Unicode scalar values, as
// numeric references. Each entity stands for one that any XML text the value
// was read from had to hold as well, and is no longer than it, so the reader
// takes again whatever value it took from XML. (The framework's reader also
// takes a raw '<' in a value, which is not XML; such a value can come out
// longer.) For names and numbers in plain ASCII the laid-out form is byte for
// byte what juce::XmlElement::writeTo writes with a default TextFormat.
// Text content is not written: a preset holds none, and a value tree drops it.
std::string writePresetXmlText (const juce::XmlElement& element, PresetTextForm form);
} // namespace vlm::ui
