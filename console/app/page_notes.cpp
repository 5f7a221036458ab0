/*
 * Holds the explanatory texts in a constant table and builds widgets from them on demand.
 * makePageNotes searches the table for the sheet's name and turns the notes of the match into
 * labels, stacked top to bottom in table order. Each successful call makes a new block.
 */
#include "app/page_notes.h"

#include <QLabel>
#include <QVBoxLayout>

#include <vector>

namespace orv::console {
namespace {

struct Note {
    const char* text;
    // Off unless given: {"Example:", true} makes a bold heading, while an entry with text alone is
    // plain.
    bool bold = false;
};

struct SheetNotes {
    // Must equal the sheet's name exactly, case included, or the notes are not found.
    const char* sheet;
    std::vector<Note> notes;
};

const std::vector<SheetNotes> kNotes{
    {"pgdomainscanning",
     {{"Active Scanning scans ALL computers found in the domains you specify."},
      {"If you want to limit this to certains OU's, please see the \"OU filtering\" tab."},
      {"Example:", true},
      {"Dns name : company.com"},
      {"Netbios name: COMPANY"}}},
    {"pgoufiltering",
     {{"By default Active Scanning scans ALL computers in all domains defined in Domain Scanning."},
      {"If you want to limit this to certains OU's, please fill in the approriate active directory paths. "
       "(only computers in these paths will be scanned)"},
      {"Examples:", true},
      {"dc=COMPANY,dc=COM"},
      {"OU=my computers,dc=COMPANY,dc=COM"}}},
    {"pgdomaincredentials",
     {{"Alternate domain credentials:", true},
      {"By default orvalis uses the credentials of the service account, if you want to scan domains with different "
       "credentials please fill them in here."},
      {"Note that your password will be stored using reversible encryption."}}},
};

} // namespace

QWidget* makePageNotes(QStringView sheetName)
{
    for (const auto& [sheet, notes] : kNotes) {
        if (sheetName != QLatin1StringView(sheet))
            continue;
        // The block has no parent yet, so the caller must take it over; the labels are its
        // children and are deleted with it.
        auto* block = new QWidget;
        auto* layout = new QVBoxLayout(block);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const auto& [text, bold] : notes) {
            auto* label = new QLabel(QString::fromLatin1(text), block);
            // Shown as written, without Qt guessing from the content whether it is rich text.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            QFont font = label->font();
            font.setBold(bold);
            label->setFont(font);
            layout->addWidget(label);
        }
        return block;
    }
    return nullptr;
}

} // namespace orv::console
