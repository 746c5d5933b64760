#pragma once

// Looks up one of the host's extensions. A host may hand over a table with
// gaps; the layer treats a table missing any of the functions it calls as
// no extension at all, so callers test only the pointer to the table.

#include "clap/abi/Core.h"

namespace vlm::clap
{
// nullptr when the host lacks the extension or any of the required functions.
template <typename Extension, typename... Functions>
const Extension* hostExtension (const Host& host, const char* id, Functions Extension::*... required)
{
    const auto* extension = host.getExtension != nullptr ? static_cast<const Extension*> (host.getExtension (&host, id))
                                                         : nullptr;

    if (extension == nullptr || ((extension->*required == nullptr) || ...))
        return nullptr;

    return extension;
}
} // namespace vlm::clap
