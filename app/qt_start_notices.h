// SPDX-License-Identifier: MIT
#pragma once
// For the Qt programs only: without XDG_RUNTIME_DIR (cron, su, a container, ssh without a login
// session) QGuiApplication announces on standard error the folder it uses instead, a notice that
// leaves the user nothing to do. Call before the application object exists; every other message
// passes on unchanged.

#include <QString>
#include <QtGlobal>

namespace qt_start_notices {
inline QtMessageHandler passOn = nullptr;
}

inline void DropRuntimeFolderNotice() {
    qt_start_notices::passOn = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg &&
                text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
                return;
            }
            qt_start_notices::passOn(type, context, text);
        });
}
