// SPDX-License-Identifier: MIT
// tolvex_notification_server FILE: a desktop's notification server as the bus starts one on
// demand. It serves org.freedesktop.Notifications on the bus that started it, writes the summary
// of the first notification to FILE, and ends (after a minute without one too).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace {

class Server : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    explicit Server(QString file) : file_(std::move(file)) {}

  public slots:
    uint Notify(const QString& /*appName*/, uint /*replacesId*/, const QString& /*appIcon*/,
                const QString& summary, const QString& /*body*/, const QStringList& /*actions*/,
                const QVariantMap& /*hints*/, int /*timeout*/) {
        QFile out(file_);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(summary.toUtf8() + '\n');
        }
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return 1;
    }

  private:
    QString file_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(
        qEnvironmentVariable("DBUS_STARTER_ADDRESS"), QStringLiteral("starter"));
    Server server(QString::fromLocal8Bit(argv[1]));
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        return 1;
    }
    // Never outlives a test that sent nothing.
    QTimer::singleShot(60'000, &app, &QCoreApplication::quit);
    return app.exec();
}

#include "notification_server.moc"
