// SPDX-License-Identifier: MIT
#include "session/record_sink.h"

#include "recording/record_header.h"

bool CRecordSink::Start(const std::string& fileName, std::int32_t period, const Stamp& start) {
    if (!file_.Create(fileName)) {
        return false;
    }
    file_.Write(RecordHeaderAt(start.wall, period));
    period_ = period;
    recording_ = true;
    StartSchedule(schedule_, period);
    return true;
}

void CRecordSink::Stop() {
    recording_ = false;
    file_.Close();
}

void CRecordSink::Reset() {
    schedule_.recordCount = 0;
    recording_ = false;
}

void CRecordSink::CloseFile() {
    if (file_.IsOpen()) {
        file_.Close();
    }
}

void CRecordSink::RecordTick() {
    if (!recording_ || !AdvanceSchedule(schedule_, period_)) {
        return;
    }
    showCount_(schedule_.recordCount);
    if (freshData_) {
        file_.Write(recordLine_);
    }
}

void CRecordSink::OnReading(const StampedReading& reading) {
    recordLine_ = reading.texts.recordLine;
    freshData_ = true;
}

void CRecordSink::OnStatusTick(const Stamp& /*stamp*/) {
    RecordTick();
    freshData_ = false;
}
