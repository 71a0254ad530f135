// SPDX-License-Identifier: MIT
#pragma once
// The window's kept charge, energy and run time, as its trend window shows and resets them: the
// energy sink's, which its history store keeps and gives back after a restart.

#include "energy/energy_sink.h"
#include "trend/trend_totals.h"

class CWindowTotals final : public ITrendTotals {
  public:
    explicit CWindowTotals(CEnergySink& energy) : energy_(energy) {}

    EnergyTotals KeptTotals() const override { return energy_.Totals(); }
    // The store takes the zeros at the next status tick.
    void ResetKeptTotals() override { energy_.Reset(); }

  private:
    CEnergySink& energy_;
};
