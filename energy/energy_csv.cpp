// SPDX-License-Identifier: MIT
#include "energy/energy_csv.h"

#include <charconv>
#include <iterator>

namespace {

constexpr int kSignificantDigits = 10;

}  // namespace

void AppendDecimal(std::string& out, double value) {
    char digits[32];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), value,
                                                   std::chars_format::general, kSignificantDigits);
    out.append(digits, end.ptr);
}

void CEnergyCsvColumns::AppendHeader(std::string& header) {
    header += ",power_W,power_VA,charge_Ah,energy_Wh,energy_VAh";
}

void CEnergyCsvColumns::AppendFields(std::string& row, std::int64_t monotonicMs,
                                     const MeterReading& reading) {
    summary_.Add(monotonicMs, reading);
    const std::optional<ExactPower> power = ExactPowerOf(reading);
    row += ',';
    if (power && power->kind == PowerKind::kWatts) {
        AppendExact(row, power->value);
    }
    row += ',';
    if (power && power->kind == PowerKind::kVoltAmperes) {
        AppendExact(row, power->value);
    }
    const EnergyTotals& totals = summary_.Totals();
    for (const double total : {totals.chargeAh, totals.energyWh, totals.energyVAh}) {
        row += ',';
        AppendDecimal(row, total);
    }
}
