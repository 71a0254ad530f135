// SPDX-License-Identifier: MIT
#pragma once
// The charge, energy and run time kept for the window's own meter since the user last set them
// to zero: they outlive the program in its history store, unlike the summary of the view.

#include "energy/energy_integrator.h"

class ITrendTotals {
  public:
    virtual ~ITrendTotals() = default;
    virtual EnergyTotals KeptTotals() const = 0;
    virtual void ResetKeptTotals() = 0;
};
