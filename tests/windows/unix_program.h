// SPDX-License-Identifier: MIT
#pragma once
// Linux programs run from a test under Wine, which starts Unix programs as it starts its own:
// the simulated meter on a pseudo-terminal that Wine's port com<N> leads to.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The Linux path of a Windows one (Wine knows both); empty outside Wine.
std::string UnixPathOf(const std::filesystem::path& path);

// $WINEPREFIX/dosdevices/com<n>, where Wine looks for the device of COM<n>.
std::string WinePortLink(int portNumber);

// Starts `program` (a Linux path) with `arguments` and returns at once; throws
// std::runtime_error when it cannot be started. Wine hands out no handle for a Unix process, so
// its effects tell when it is done.
void StartUnix(const std::string& program, const std::vector<std::string>& arguments);

// Waits up to 10 s for `done`; true when it came true.
bool WaitFor(const std::function<bool()>& done);

// The simulator: TOLVEX_SIM names the Linux tolvexusb-sim.
std::string SimulatorPath();
