// The CLAP parameter text conversions, both ways, with any text and any value
// a host may hand over. The first byte picks the parameter; the rest is the
// text, and its first eight bytes also a value for value-to-text with a buffer
// capacity from the ninth. A value read from text must be finite and in range,
// and setting it must keep every parameter usable; value-to-text must end its
// text inside the capacity and write nothing beyond it.

#include "fuzz/ClapFuzzSupport.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace vlm::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return -1;

    auto& plugin = clapPlugin();
    const auto& params = clapParams();
    const auto& list = clapParamList();
    const auto& info = list[data[0] % list.size()].info;

    // Ends at the first zero byte, like any C string a host hands over.
    const std::string text (reinterpret_cast<const char*> (data + 1), size - 1);
    double value = 0.0;

    if (params.textToValue (&plugin.get(), info.id, text.c_str(), &value))
    {
        require (std::isfinite (value), "text gave a value that is not finite");
        require (value >= info.minValue && value <= info.maxValue, "text gave a value outside the range");

        setClapParam (info.id, value);
        requireUsableClapValues();
    }

    if (size >= 10)
    {
        double anyValue;
        std::memcpy (&anyValue, data + 1, sizeof (anyValue));
        const auto capacity = (std::uint32_t) data[9];

        constexpr char guard = '\x5a';
        std::string buffer (capacity + 16u, guard);

        if (params.valueToText (&plugin.get(), info.id, anyValue, buffer.data(), capacity))
        {
            require (capacity > 0 && std::memchr (buffer.data(), 0, capacity) != nullptr, "a value's text is not ended inside the buffer");
        }

        for (auto i = (size_t) capacity; i < buffer.size(); ++i)
            require (buffer[i] == guard, "value-to-text wrote past the buffer's capacity");

        // The host may also set any value it likes, finite or not.
        setClapParam (info.id, anyValue);
        requireUsableClapValues();
    }

    return 0;
}
