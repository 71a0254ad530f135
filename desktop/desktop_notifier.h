// SPDX-License-Identifier: MIT
#pragma once
// Tells the user something through the desktop's notification service (the freedesktop.org
// Notifications interface on the session bus). Where there is no bus or no service, nothing is
// shown and nothing fails: the window and the store say it all the same. It never waits for the
// service's answer, so a slow or hung service cannot hold the window.

#include <QDBusConnection>
#include <QString>

class CDesktopNotifier {
  public:
    explicit CDesktopNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus());

    // False when there is no bus to send on.
    bool Notify(const QString& summary, const QString& body);

  private:
    QDBusConnection bus_;
};
