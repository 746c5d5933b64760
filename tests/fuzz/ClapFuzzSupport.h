#pragma once

// The product's CLAP module linked into the fuzzing program and driven through
// the test host: one plug-in instance that lives as long as the program, as it
// would in a host, and what the fuzz targets check on it.

#include "clap/ClapTestHost.h"

#include <vector>

namespace vlm::fuzz
{
using namespace vlm::clap;
using namespace vlm::clap::testing;

// The instance, created on first use.
HostedPlugin& clapPlugin();
const PluginParams& clapParams();

// Every parameter's id and range, in the host's order.
const std::vector<ParamSummary>& clapParamList();

// Every parameter's value as the host reads it.
std::vector<double> clapValues();

// The state chunk the plug-in saves now.
std::vector<std::uint8_t> clapSavedState();

// Every value the host reads is finite and inside the range the plug-in gives.
void requireUsableClapValues();

// Sets one parameter from the host, as flush does outside processing.
void setClapParam (Id id, double value);
} // namespace vlm::fuzz
