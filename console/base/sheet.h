#pragma once

#include "base/messages.h"

#include <QList>
#include <QWidget>

class QIcon;
class QTabWidget;
class QVBoxLayout;

namespace orv::console {

class Dataset;

// One tab of the main window: a page, or a sheet within a page. Displayed, it makes what it shows
// if that is not made yet, so that a window of many sheets pays only for those a person looks at;
// then it opens the datasets it shows, the first time only: they stay open, and one that cannot be
// opened stays closed, so that the next display tries again. Then it displays its current inner
// sheet, if it holds some.
class Sheet : public QWidget {
    Q_OBJECT

public:
    // A sheet that opens no datasets reports nothing, and needs no showMessage.
    Sheet(const char* name, const char* caption, QList<Dataset*> datasets = {}, ShowMessage showMessage = {},
          QWidget* parent = nullptr);

    const QString& caption() const { return m_caption; }
    // What the sheet shows, top to bottom.
    QVBoxLayout* content() const { return m_content; }
    // Puts the sheet in a tab of its own, after those added before, below what this sheet shows.
    // The first one added is current.
    void addSheet(Sheet* sheet, const QIcon& picture);
    QTabWidget* sheets() const { return m_sheets; }

    // When its tab is selected, and when the tab of the page that holds it is selected while it
    // is that page's current sheet.
    void display();
    // Makes its widgets now, if they are not made yet, as its first display does.
    void build();

protected:
    // What the sheet shows, made once, before its first display: its datasets are not read yet.
    virtual void make() {}
    // After every display, its datasets open: for sheets that read more on each display.
    virtual void displayed() {}
    const ShowMessage& showMessage() const { return m_showMessage; }

private:
    QString m_caption;
    QList<Dataset*> m_datasets;
    ShowMessage m_showMessage;
    QVBoxLayout* m_content;
    QTabWidget* m_sheets = nullptr;
    QList<Sheet*> m_inner;
    bool m_made = false;
};

// Opens the datasets not open yet, in order, under the busy pointer, a read-only list in blocks
// (Dataset::openInBlocks) under the busy pointer until it is whole. The first that fails is
// reported through showMessage and the rest stay as they are; a list that fails part-way is
// reported too, once the read ends. Whether all of them are open.
bool openDatasets(const QList<Dataset*>& datasets, QWidget* parent, const ShowMessage& showMessage);

// Reads the datasets again: closes them, the last first, and opens them in order.
bool reopenDatasets(const QList<Dataset*>& datasets, QWidget* parent, const ShowMessage& showMessage);

} // namespace orv::console
