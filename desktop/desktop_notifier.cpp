// SPDX-License-Identifier: MIT
#include "desktop/desktop_notifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

CDesktopNotifier::CDesktopNotifier(const QDBusConnection& bus) : bus_(bus) {}

bool CDesktopNotifier::Notify(const QString& summary, const QString& body) {
    if (!bus_.isConnected()) {
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // An alarm stays until the user dismisses it: the server's default time-out would let one
    // that came while they were away pass unseen.
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(2));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(TOLVEX_APP_ID));
    call << QStringLiteral("TolvexUSB") << 0u << QStringLiteral(TOLVEX_APP_ID) << summary << body
         << QStringList() << hints << 0;
    // Sent without waiting for the reply: a service that is missing answers with an error that
    // nobody needs, one that hangs answers never. The bus may start the desktop's server for it,
    // as many desktops start theirs only on demand.
    return bus_.send(call);
}
