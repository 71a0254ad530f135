// SPDX-License-Identifier: MIT
#include "desktop/desktop_notifier.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include "alarms/limit_text.h"
#include "desktop/alarm_notices.h"
#include "tests/support/wait.h"

namespace {

// A session bus of the test's own: a real dbus-daemon, gone with the test.
class PrivateBus {
  public:
    // A session bus as dbus-daemon sets one up, or one of the configuration file `config`.
    explicit PrivateBus(const QString& config = QString()) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            return;
        }
        daemon_.start(daemon, {config.isEmpty() ? QStringLiteral("--session")
                                                : QStringLiteral("--config-file=") + config,
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted() ||
            !QTest::qWaitFor([&] { return daemon_.canReadLine(); }, kWaitMs)) {
            return;
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Running() const { return !address_.isEmpty(); }
    QDBusConnection Connect(const QString& name) {
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

  private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// What a desktop's notification server offers, as far as the program uses it.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout;
    };
    QList<Shown> shown;

  public slots:
    uint Notify(const QString& appName, uint /*replacesId*/, const QString& /*appIcon*/,
                const QString& summary, const QString& body, const QStringList& /*actions*/,
                const QVariantMap& hints, int timeout) {
        shown.append({appName, summary, body, hints, timeout});
        return static_cast<uint>(shown.size());
    }
};

TEST(DesktopNotifier, ShowsTheAlarmOnTheDesktopsNotificationService) {
    PrivateBus bus;
    if (!bus.Running()) {
        GTEST_SKIP() << "no dbus-daemon to run a private bus with";
    }
    QDBusConnection serverSide = bus.Connect(QStringLiteral("server"));
    NotificationServer server;
    ASSERT_TRUE(serverSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverSide.registerService(QStringLiteral("org.freedesktop.Notifications")));

    CDesktopNotifier notifier(bus.Connect(QStringLiteral("program")));
    ASSERT_TRUE(notifier.Notify(QStringLiteral("Voltage below 3 V"),
                                QStringLiteral("bench: 2.95 V at 10:00:00")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.shown.isEmpty(); }, kWaitMs));
    const NotificationServer::Shown& shown = server.shown.front();
    EXPECT_EQ(shown.appName, QStringLiteral("TolvexUSB"));
    EXPECT_EQ(shown.summary, QStringLiteral("Voltage below 3 V"));
    EXPECT_EQ(shown.body, QStringLiteral("bench: 2.95 V at 10:00:00"));
    EXPECT_EQ(shown.timeout, 0);  // stays until dismissed
    EXPECT_EQ(shown.hints.value(QStringLiteral("urgency")).toInt(), 2);
}

TEST(DesktopNotifier, WithoutAServiceOrABusNothingFailsAndNothingWaits) {
    PrivateBus bus;
    if (!bus.Running()) {
        GTEST_SKIP() << "no dbus-daemon to run a private bus with";
    }
    // A bus where nobody serves notifications: sent, answered with an error nobody waits for.
    CDesktopNotifier unserved(bus.Connect(QStringLiteral("alone")));
    EXPECT_TRUE(unserved.Notify(QStringLiteral("Current above 1 A"), QString()));

    // No bus at all.
    CDesktopNotifier nowhere(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/tolvex-bus"), QStringLiteral("nowhere")));
    EXPECT_FALSE(nowhere.Notify(QStringLiteral("Current above 1 A"), QString()));
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

// Many desktops start their notification server only when the first notification is sent to it.
TEST(DesktopNotifier, AServerThatTheBusStartsOnDemandShowsTheAlarm) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString shown = folder.filePath(QStringLiteral("shown.txt"));
    const QString services = folder.filePath(QStringLiteral("services"));
    ASSERT_TRUE(QDir().mkpath(services));
    const auto put = [](const QString& path, const QString& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    };
    ASSERT_TRUE(put(services + QStringLiteral("/org.freedesktop.Notifications.service"),
                    QStringLiteral("[D-BUS Service]\nName=org.freedesktop.Notifications\n"
                                   "Exec=%1 %2\n")
                        .arg(QStringLiteral(NOTIFICATION_SERVER), shown)));
    const QString config = folder.filePath(QStringLiteral("bus.conf"));
    ASSERT_TRUE(
        put(config,
            QStringLiteral("<busconfig><type>session</type>"
                           "<listen>unix:dir=%1</listen><servicedir>%2</servicedir>"
                           "<policy context=\"default\"><allow send_destination=\"*\"/>"
                           "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(folder.path(), services)));
    PrivateBus bus(config);
    if (!bus.Running()) {
        GTEST_SKIP() << "no dbus-daemon to run a private bus with";
    }
    CDesktopNotifier notifier(bus.Connect(QStringLiteral("program")));
    ASSERT_TRUE(notifier.Notify(QStringLiteral("Voltage below 3 V"), QString()));
    const auto text = [&] {
        QFile file(shown);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return text() == QStringLiteral("Voltage below 3 V\n"); }, kWaitMs))
        << text().toStdString();
}

// A reading of `millivolts` on a steady dc+ voltage range, without a current.
MeterReading Volts(std::int32_t millivolts) {
    MeterReading reading;
    reading.voltageLetter = 'C';
    reading.voltage = millivolts;
    reading.voltageMark = '+';
    return reading;
}

TEST(AlarmNotices, ARisingAlarmIsOneNotificationWithItsLimitMeterAndValue) {
    PrivateBus bus;
    if (!bus.Running()) {
        GTEST_SKIP() << "no dbus-daemon to run a private bus with";
    }
    QDBusConnection serverSide = bus.Connect(QStringLiteral("server"));
    NotificationServer server;
    ASSERT_TRUE(serverSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverSide.registerService(QStringLiteral("org.freedesktop.Notifications")));
    CDesktopNotifier notifier(bus.Connect(QStringLiteral("program")));
    CAlarmNotices notices(notifier);

    CSettableClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1798884000)));
    CLimitWatch watch({std::get<LimitSetting>(ParseLimit("voltage<3,hysteresis=0.1"))}, clock);
    watch.AddListener(notices);
    const MeterIdentity meter{"bench", "/dev/ttyUSB0"};
    for (const std::int32_t millivolts : {3050, 2980, 2950, 3200, 2900}) {
        clock.Advance(std::chrono::milliseconds(205));
        StampedReading reading;
        reading.stamp = clock.Now();
        reading.meter = &meter;
        reading.reading = Volts(millivolts);
        watch.OnReading(reading);
    }
    watch.AcknowledgeAll();
    // Two rises; a clear and an acknowledgement are no news on the desktop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.shown.size() == 2; }, kWaitMs));
    EXPECT_EQ(server.shown[0].summary, QStringLiteral("Voltage below 3 V"));
    EXPECT_EQ(server.shown[0].body, QStringLiteral("bench: 2.98 V at 2027-01-02T10:00:00.410Z"));
    EXPECT_EQ(server.shown[1].body, QStringLiteral("bench: 2.9 V at 2027-01-02T10:00:01.025Z"));
}

}  // namespace

#include "desktop_notifier_test.moc"
