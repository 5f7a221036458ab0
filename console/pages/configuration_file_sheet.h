#pragma once

#include "base/messages.h"
#include "base/sheet.h"

#include <functional>

class QCheckBox;
class QFileDialog;
class QPlainTextEdit;
class QPushButton;

namespace orv::console {

class Connection;

// "Configuration file": the configuration tables written to one text file, or read from one
// into this inventory. An import first shows what it would add, change and remove in each table,
// and writes only when the user says so, all in one transaction with its records.
class ConfigurationFileSheet : public Sheet {
    Q_OBJECT

public:
    // Shows a file dialog; the chosen path, or empty when none was chosen.
    using ChooseFile = std::function<QString(QFileDialog& dialog)>;

    ConfigurationFileSheet(Connection& connection, Confirm confirm, ChooseFile chooseFile, ShowMessage showMessage,
                           QWidget* parent = nullptr);

    QPushButton* btnexport;
    QPushButton* btnimport;
    QCheckBox* cbpasswords; // stored passwords too, as stored
    QPlainTextEdit* txtoutcome;

    void exportClick();
    void importClick();

Q_SIGNALS:
    // Tables may have changed since the lists were read.
    void imported();

private:
    Connection& m_connection;
    Confirm m_confirm;
    ChooseFile m_chooseFile;
};

} // namespace orv::console
