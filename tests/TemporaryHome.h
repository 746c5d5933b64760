#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace vlm::test
{
// Points HOME (and the XDG configuration folder) at a fresh folder for as long
// as it lives, so that the user's Documents folder, and with it the user
// preset and bank folders, lie in a folder of the test's own. The framework
// looks HOME up at every call, as the plug-in looks up its folders.
class TemporaryHome
{
public:
    // In the given folder, the system's temporary folder by default.
    explicit TemporaryHome (const juce::File& parent = juce::File::getSpecialLocation (juce::File::tempDirectory))
        : home (makeUniqueFolder (parent))
    {
        setHome (home.getFullPathName());
    }

    ~TemporaryHome()
    {
        home.deleteRecursively();
    }

    static void setHome (const juce::String& path)
    {
        ::setenv ("HOME", path.toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", (path + "/.config").toRawUTF8(), 1);
    }

    juce::File documents() const { return home.getChildFile ("Documents"); }
    juce::File presetFolder() const { return documents().getChildFile ("Velmor Shaver Ryn/Presets"); }
    juce::File bankFolder() const { return documents().getChildFile ("Velmor Shaver Ryn/Banks"); }

    const juce::File home;

private:
    // Created in one step: CTest runs test programs side by side, and two that
    // picked the same free name would share a home and delete each other's files.
    static juce::File makeUniqueFolder (const juce::File& parent)
    {
        parent.createDirectory();
        auto path = (parent.getFullPathName() + "/vsr-home-XXXXXX").toStdString();

        if (::mkdtemp (path.data()) == nullptr)
            return {};

        return juce::File (juce::String (path));
    }
};
} // namespace vlm::test
