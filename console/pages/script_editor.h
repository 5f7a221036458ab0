#pragma once

#include <QPlainTextEdit>

namespace orv::console {

// The script editor. It shows the long lines of a script it is given, loaded or pasted, in pieces
// (see cutLongLines), since laying out a line of megabytes would hold the window for minutes; the
// script it runs and copies is the one it was given, with the edits made to it, its pieces joined.
class ScriptEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ScriptEditor(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

    void setScript(const QString& script);
    QString script() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_cut = false; // what it shows holds pieces of long lines
};

} // namespace orv::console
