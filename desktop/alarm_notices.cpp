// SPDX-License-Identifier: MIT
#include "desktop/alarm_notices.h"

#include "alarms/alarm_facts.h"

QString AlarmSummary(const AlarmNotice& notice) {
    const LimitSetting& limit = *notice.limit;
    QString channel = QString::fromLatin1(ChannelName(limit.channel));
    channel[0] = channel[0].toUpper();
    return channel +
           (limit.side == LimitSide::kLow ? QStringLiteral(" below ") : QStringLiteral(" above ")) +
           QString::fromStdString(AlarmNumber(limit.threshold)) + QLatin1Char(' ') +
           QString::fromLatin1(notice.unit);
}

QString AlarmBody(const AlarmNotice& notice) {
    const AlarmFacts facts = FactsOf(notice);
    return QString::fromStdString(facts.meter + ": " + facts.value + " " + facts.unit + " at " +
                                  facts.time);
}

void CAlarmNotices::OnAlarm(const AlarmNotice& notice) {
    if (notice.event.kind == AlarmEventKind::kRise) {
        notifier_.Notify(AlarmSummary(notice), AlarmBody(notice));
    }
}
