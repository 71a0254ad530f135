// SPDX-License-Identifier: MIT
#pragma once
// The trend window's row for choosing the meter it shows and a second one beside it; shown only
// while the store holds more than the one meter.

#include <QWidget>
#include <functional>

#include "trend/trend_meters.h"

class QComboBox;
class QTimer;

class CTrendMeterBar : public QWidget {
    Q_OBJECT

  public:
    CTrendMeterBar(CTrendModel& model, const IClock& clock, QWidget* parent = nullptr);

    CTrendMeters& Meters() { return meters_; }
    const CTrendMeters& Meters() const { return meters_; }
    void SetOwnMeter(std::function<MeterIdentity()> own);
    // The store the window reads now; null for none.
    void UseStore(CStoreTraces* store);
    // The store's meters read again, the lists and the row made to match.
    void Update();
    // As the lists do it: the meter at `index` of Meters().Meters(); the second one, none for
    // none.
    void Show(int index);
    void Compare(std::optional<std::size_t> index);

    QComboBox* MeterList() const { return shown_; }
    QComboBox* ComparedList() const { return compared_; }

  signals:
    // What the view shows changed: a meter, its alarms, its summary.
    void Changed();

  private:
    void Fill();

    CTrendMeters meters_;
    QComboBox* shown_;
    QComboBox* compared_;
    QTimer* poll_;
};
