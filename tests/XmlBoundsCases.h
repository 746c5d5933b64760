#pragma once

// Inputs at each of the guarded reader's bounds and one step beyond it, built
// around a reader's own document: the same table for every reader, which must
// take the first of each pair and refuse the second.

#include "engine/XmlBounds.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vlm::test
{
// A document the reader takes, with the place where the filling goes: prefix
// and suffix around it, and the elements and attributes they hold.
struct XmlFrame
{
    std::string prefix, suffix;
    int elements = 0;
    int attributes = 0;
};

struct XmlBoundsCase
{
    std::string name;
    std::string text;
    bool taken;
};

inline std::vector<XmlBoundsCase> makeXmlBoundsCases (const XmlBounds& bounds, const XmlFrame& frame)
{
    const auto repeat = [] (const std::string& piece, int times)
    {
        std::string s;
        s.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            s += piece;

        return s;
    };

    // An element with the given number of attributes. Names differ from each
    // other everywhere, as the framework keeps every distinct one in a pool.
    auto names = 0;
    const auto element = [&names] (int attributes)
    {
        std::string s = "<N";

        for (int i = 0; i < attributes; ++i)
            s += " a" + std::to_string (names++) + "=\"\"";

        return s + "/>";
    };

    const auto framed = [&frame] (const std::string& filling)
    { return frame.prefix + filling + frame.suffix; };

    std::vector<XmlBoundsCase> cases;

    const auto pair = [&] (const std::string& name, auto&& makeFilling)
    {
        cases.push_back ({ name + ", at the bound", framed (makeFilling (0)), true });
        cases.push_back ({ name + ", one beyond", framed (makeFilling (1)), false });
    };

    const auto frameBytes = (int) (frame.prefix.size() + frame.suffix.size());
    pair ("bytes", [&] (int extra)
          { return "<!--" + std::string ((size_t) ((int) bounds.maxBytes - frameBytes - 7 + extra), 'x') + "-->"; });

    pair ("elements", [&] (int extra)
          {
              std::string s;

              for (int i = 0; i < bounds.maxElements - frame.elements + extra; ++i)
                  s += "<e" + std::to_string (names++) + "/>";

              return s; });

    pair ("attributes on one element", [&] (int extra)
          { return element (bounds.maxAttributesPerElement + extra); });

    pair ("attributes in all", [&] (int extra)
          {
              std::string s;

              for (auto left = bounds.maxAttributes - frame.attributes + extra; left > 0; left -= bounds.maxAttributesPerElement)
                  s += element (std::min (left, bounds.maxAttributesPerElement));

              return s; });

    pair ("length of a value", [&] (int extra)
          { return "<N v=\"" + std::string ((size_t) (bounds.maxValueLength + extra), 'v') + "\"/>"; });

    pair ("length of a text", [&] (int extra)
          { return std::string ((size_t) (bounds.maxValueLength + extra), 't'); });

    pair ("length of a CDATA section", [&] (int extra)
          { return "<![CDATA[" + std::string ((size_t) (bounds.maxValueLength + extra), 'c') + "]]>"; });

    pair ("entities in a value", [&] (int extra)
          { return "<N v=\"" + repeat ("&amp;", bounds.maxEntitiesPerValue + extra) + "\"/>"; });

    pair ("entities in a text", [&] (int extra)
          { return repeat ("&#49;", bounds.maxEntitiesPerValue + extra); });

    return cases;
}
} // namespace vlm::test
