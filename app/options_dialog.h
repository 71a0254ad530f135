// SPDX-License-Identifier: MIT
#pragma once
// Edits the four settings; the same dialog serves as the About box.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "resources/template_builder.h"

class COptionsDialog : public QDialog {
    Q_OBJECT

  public:
    // Shows a validation notice; a modal message box unless replaced.
    using NoticeSink = std::function<void(QWidget* dialog, const QString& text)>;

    explicit COptionsDialog(QWidget* parent = nullptr);

    // Fills the controls from the members, then runs the dialog modally.
    int exec() override;

    // Moves values between controls and members: 1006, 1007 (1..3600), 1008 (1..9), 1014/1015.
    // When saving, stops at the first field that fails, shows the notice and focuses that field.
    bool DoDataExchange(bool saveAndValidate);

    QWidget* Control(int id) const { return controls_.Control(id); }
    void SetNoticeSink(NoticeSink sink) { notice_ = std::move(sink); }

    // The device a port number maps to; the port field's tooltip shows it for the typed number.
    using PortDescriber = std::function<QString(int portNumber)>;
    void SetPortDescriber(PortDescriber describer);
    // The serial devices present, one line each, listed in the tooltip under that device.
    void SetDeviceList(QStringList devices);

    QString fileName;
    int period = 0;
    int port = 0;
    int separatorIndex = -1;  // 0 Dot, 1 Comma, -1 none chosen

  public slots:
    void accept() override;

  private:
    void Fail(int id, const QString& text);
    void ShowPortDevice();

    CDialogControls controls_;
    NoticeSink notice_;
    PortDescriber describePort_;
    QStringList devices_;
};
