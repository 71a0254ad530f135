// SPDX-License-Identifier: MIT
#include "presenter/main_presenter.h"

#include <utility>

#include "calibration/calibration_file.h"
#include "port/meter_port.h"
#include "presenter/view_text.h"
#include "resources/control_ids.h"
#include "resources/dialog_template.h"
#include "resources/resource_strings.h"
#include "settings/settings_store.h"

namespace {

const char* CurrentRangeText(bool freshData, bool highCurrent) {
    if (!freshData) {
        return "Not available!";
    }
    return highCurrent ? "Max. 2 A, peak 6 A!" : "Max. 600 mA!";
}

MeterIdentity PortMeter(int portNumber, const std::string& name) {
    return {name.empty() ? "port " + std::to_string(portNumber) : name,
            CMeterPort::DevicePathFor(portNumber)};
}

}  // namespace

CMainPresenter::CMainPresenter(IMainView& view, IProfile& profile, IByteSource& port, IClock& clock)
    : view_(view),
      profile_(profile),
      session_(port, *this, clock),
      recorder_([this](std::int32_t count) {
          ShowText(ControlId::kRecordCount, std::to_string(count));
      }) {
    // The window first, then the record file: a frame is shown before it is recorded.
    session_.AddSink(*this);
    session_.AddSink(recorder_);
}

CMainPresenter::~CMainPresenter() {
    DestroyWindow();
}

bool CMainPresenter::OnInitDialog() {
    const std::string about = ResourceString(ResourceId::kAboutString);
    if (!about.empty()) {
        view_.AppendAboutEntry(about);
    }
    view_.SetIcons();
    AppSettings settings;
    LoadSettings(settings, profile_);
    UseSettings(settings);
    OpenPort(settings.port);

    const std::string caption = MainDialogTemplate().caption;
    pollTimer_ = view_.StartTimer(kPollTimerId, kPollPeriodMs);
    if (!pollTimer_) {
        view_.ShowBox("Timer error!", caption, BoxOwner::kWindow);
        return false;
    }
    statusTimer_ = view_.StartTimer(kStatusTimerId, kStatusPeriodMs);
    if (!statusTimer_) {
        view_.ShowBox("Timer error!", caption, BoxOwner::kWindow);
        return false;
    }

    recorder_.Reset();
    session_.ResetCycles();
    view_.CreateDisplayFont();
    displayFont_ = true;
    CalibrationTable calibration;
    LoadCalibration(calibration);
    session_.UseCalibration(calibration);
    return true;
}

void CMainPresenter::OnTimer(int id) {
    if (id == kPollTimerId) {
        OnPollTick();
    } else if (id == kStatusTimerId) {
        OnStatusTick();
    }
}

void CMainPresenter::OnStatusTick() {
    const bool fresh = session_.FreshData();
    ShowText(ControlId::kCurrentRange, CurrentRangeText(fresh, session_.HighCurrent()));
    if (fresh) {
        ShowText(ControlId::kMeterStatus, session_.Calibration().valid ? "ON cal" : "ON");
    } else {
        ShowText(ControlId::kMeterStatus, "OFF");
        ShowText(ControlId::kVoltageDisplay, "---");
        ShowText(ControlId::kCurrentDisplay, "---");
    }
    // RecordTick is the record sink's part of the tick.
    session_.OnStatusTick();
}

bool CMainPresenter::OnButton(int id) {
    struct ButtonRoute {
        int id;
        void (CMainPresenter::*handler)();
    };
    static constexpr ButtonRoute kRoutes[] = {
        {ControlId::kOptions, &CMainPresenter::OnOptions},
        {ControlId::kStartRecord, &CMainPresenter::StartRecord},
        {ControlId::kStopRecord, &CMainPresenter::StopRecord},
    };
    for (const ButtonRoute& route : kRoutes) {
        if (route.id == id) {
            (this->*route.handler)();
            return true;
        }
    }
    return false;
}

void CMainPresenter::StartRecord() {
    const bool created =
        recorder_.Start(settings_.fileName, settings_.period, session_.Clock().Now());
    view_.SetTooltip(ControlId::kStartRecord, recorder_.Failure());
    if (!created) {
        return;
    }
    view_.Enable(ControlId::kStopRecord, true);
    view_.MakeDefault(ControlId::kStopRecord);
    view_.RedrawNow(ControlId::kStopRecord);
    view_.Enable(ControlId::kStartRecord, false);
    view_.RedrawNow(ControlId::kStartRecord);
    view_.Enable(ControlId::kOptions, false);
    session_.ReportRecording(true, settings_.fileName);
}

void CMainPresenter::StopRecord() {
    view_.Enable(ControlId::kStartRecord, true);
    view_.MakeDefault(ControlId::kStartRecord);
    view_.Enable(ControlId::kStopRecord, false);
    view_.Enable(ControlId::kOptions, true);
    const bool wasRecording = recorder_.Recording();
    recorder_.Stop();
    if (wasRecording) {
        session_.ReportRecording(false);
    }
}

void CMainPresenter::OnOptions() {
    OptionsValues values;
    values.fileName = settings_.fileName;
    values.port = settings_.port;
    values.period = settings_.period;
    values.separatorIndex = settings_.separator == '.' ? 0 : 1;
    const int previousPort = settings_.port;
    if (!view_.RunOptions(values)) {
        return;
    }
    AppSettings chosen;
    chosen.fileName = values.fileName;
    chosen.port = values.port;
    chosen.period = values.period;
    chosen.separator = values.separatorIndex != 0 ? ',' : '.';
    UseSettings(chosen);
    SaveSettings(chosen, profile_);
    if (chosen.port != previousPort) {
        OpenPort(chosen.port);
    }
}

void CMainPresenter::OnAbout() {
    OptionsValues about;
    static_cast<void>(view_.RunOptions(about));
}

bool CMainPresenter::OnSysCommand(unsigned command) {
    if ((command & 0xFFF0u) != SysCommand::kAbout) {
        return false;
    }
    OnAbout();
    return true;
}

void CMainPresenter::DestroyWindow() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    for (auto [started, id] :
         {std::pair{&pollTimer_, kPollTimerId}, std::pair{&statusTimer_, kStatusTimerId}}) {
        if (*started) {
            view_.StopTimer(id);
            *started = false;
        }
    }
    if (displayFont_) {
        view_.DestroyDisplayFont();
        displayFont_ = false;
    }
    recorder_.CloseFile();
}

void CMainPresenter::SetMeterName(std::string name) {
    meterName_ = std::move(name);
    session_.SetMeter(PortMeter(settings_.port, meterName_));
}

void CMainPresenter::UseSettings(const AppSettings& settings) {
    settings_ = settings;
    session_.SetSeparator(settings.separator);
}

void CMainPresenter::OpenPort(int portNumber) {
    session_.SetMeter(PortMeter(portNumber, meterName_));
    session_.OpenPort(portNumber);
}

void CMainPresenter::ShowText(int id, const std::string& singleByte) {
    view_.SetText(id, ViewText(singleByte));
}

void CMainPresenter::OnReading(const StampedReading& reading) {
    ShowText(ControlId::kRanges, reading.texts.ranges);
    ShowText(ControlId::kVoltageDisplay, reading.texts.voltageDisplay);
    ShowText(ControlId::kCurrentDisplay, reading.texts.currentDisplay);
}

void CMainPresenter::OnStateChange(const StateChange& change) {
    switch (change.event) {
        case SessionEvent::kPortReady:
        case SessionEvent::kPortNotReady:
            ShowText(ControlId::kPortStatus,
                     change.event == SessionEvent::kPortReady ? "Ready..." : "Not ready!");
            view_.SetTooltip(ControlId::kPortStatus, change.reason);
            break;
        default:
            break;
    }
}

void CMainPresenter::ShowWarning(const std::string& text) {
    view_.ShowBox(text, "Warning!", BoxOwner::kNone);
}
