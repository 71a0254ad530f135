// SPDX-License-Identifier: MIT
#include "trend/meter_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// A meter another program starts logging shows up in the lists within this long.
constexpr int kPollMs = 5000;

// A list that reads the store's meters again as it opens.
class CMeterList : public QComboBox {
  public:
    explicit CMeterList(std::function<void()> beforePopup) : beforePopup_(std::move(beforePopup)) {}

    void showPopup() override {
        beforePopup_();
        QComboBox::showPopup();
    }

  private:
    std::function<void()> beforePopup_;
};

}  // namespace

CTrendMeterBar::CTrendMeterBar(CTrendModel& model, const IClock& clock, QWidget* parent)
    : QWidget(parent),
      meters_(model, clock),
      shown_(new CMeterList([this] { Update(); })),
      compared_(new CMeterList([this] { Update(); })),
      poll_(new QTimer(this)) {
    shown_->setToolTip(
        QStringLiteral("The meter whose readings, power, energy and alarms are shown; the "
                       "window's own first"));
    compared_->setToolTip(
        QStringLiteral("A second meter's voltage and current on the same time axis, dashed"));
    shown_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    compared_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* meterLabel = new QLabel(QStringLiteral("&Meter:"));
    meterLabel->setBuddy(shown_);
    auto* comparedLabel = new QLabel(QStringLiteral("&Beside it:"));
    comparedLabel->setBuddy(compared_);
    row->addWidget(meterLabel);
    row->addWidget(shown_);
    row->addWidget(comparedLabel);
    row->addWidget(compared_);
    row->addStretch();
    connect(shown_, &QComboBox::activated, this, &CTrendMeterBar::Show);
    connect(compared_, &QComboBox::activated, this, [this](int index) {
        const QVariant meter = compared_->itemData(index);
        Compare(meter.isValid() ? std::optional<std::size_t>(meter.toULongLong()) : std::nullopt);
    });
    connect(poll_, &QTimer::timeout, this, &CTrendMeterBar::Update);
    hide();
}

void CTrendMeterBar::SetOwnMeter(std::function<MeterIdentity()> own) {
    meters_.SetOwnMeter(std::move(own));
    Update();
}

void CTrendMeterBar::UseStore(CStoreTraces* store) {
    meters_.UseStore(store);
    if (store != nullptr) {
        poll_->start(kPollMs);
    } else {
        poll_->stop();
    }
    Fill();
    emit Changed();
}

void CTrendMeterBar::Update() {
    if (meters_.Update()) {
        Fill();
        emit Changed();
    }
}

void CTrendMeterBar::Show(int index) {
    if (index < 0) {
        return;
    }
    meters_.Show(static_cast<std::size_t>(index));
    Fill();
    emit Changed();
}

void CTrendMeterBar::Compare(std::optional<std::size_t> index) {
    meters_.Compare(index);
    Fill();
    emit Changed();
}

void CTrendMeterBar::Fill() {
    const QSignalBlocker blockShown(shown_);
    const QSignalBlocker blockCompared(compared_);
    shown_->clear();
    compared_->clear();
    compared_->addItem(QStringLiteral("No second meter"));
    const std::vector<TrendMeter>& meters = meters_.Meters();
    for (std::size_t i = 0; i < meters.size(); ++i) {
        const QString label = QString::fromStdString(meters[i].name);
        shown_->addItem(label);
        // The one shown is not offered as its own second.
        if (i != meters_.Shown()) {
            compared_->addItem(label, QVariant::fromValue<qulonglong>(i));
        }
    }
    shown_->setCurrentIndex(static_cast<int>(meters_.Shown()));
    if (const std::optional<std::size_t> compared = meters_.Compared()) {
        compared_->setCurrentIndex(compared_->findData(QVariant::fromValue<qulonglong>(*compared)));
    }
    setVisible(meters_.Choosing());
}
